#pragma once

#include <QLabel>

namespace qb {

// A one-line label of plain text that ends in an ellipsis when its room is narrower than the
// text, instead of asking its layout for the text's whole width: text from the user (a button's
// label, a file name) never widens the column it sits in.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = QString(), QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return m_full; }

    // As wide as the whole text where there is room.
    QSize sizeHint() const override;
    // An ellipsis' width: the label gives way before anything else in its row does.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // What the label adds around its text: frame, margins, indent, style sheet padding.
    int chrome() const;
    void elide();

    QString m_full;
};

} // namespace qb
