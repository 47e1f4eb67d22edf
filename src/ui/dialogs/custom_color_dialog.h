#pragma once

#include <QColor>
#include <QDialog>
#include <QFuture>

#include <optional>

class QColorDialog;

namespace qb {

// "Pick a color": a colour picker without opacity, with Cancel and Select. Select gives the colour
// last picked, the starting colour when nothing was.
class CustomColorDialog : public QDialog
{
    Q_OBJECT
public:
    CustomColorDialog(const QColor& start, QWidget* parent = nullptr);

    // Opens the dialog over the parent's window and finishes when it closes: the colour selected,
    // or none when cancelled or dismissed. Runs inside the window's keyboard-focus state, so that
    // its fields take typing in view mode.
    static QFuture<std::optional<QColor>> pick(QWidget* parent, const QColor& start);

    QColor picked() const { return m_picked; }
    QColorDialog* picker() const { return m_picker; }

private:
    QColorDialog* m_picker = nullptr;
    QColor m_picked;
};

} // namespace qb
