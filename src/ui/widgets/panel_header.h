#pragma once

#include "ui/widgets/glyphs.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace qb {

class PanelsStore;

// The bar across the top of a side panel: an icon, the title, room, then its buttons and a close
// button.
class PanelHeader : public QWidget
{
    Q_OBJECT
public:
    PanelHeader(Glyph icon, const QString& title, std::function<void()> onClose, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // A compact icon button placed before the close button.
    QToolButton* addIconButton(const QString& name, Glyph glyph, const QString& toolTip);
    QToolButton* closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_row;
    QLabel* m_title;
    QToolButton* m_close;
};

// The panel builder's header: undo, redo and deleting the selected buttons, as one undo step.
class PanelBuilderHeader : public PanelHeader
{
    Q_OBJECT
public:
    PanelBuilderHeader(PanelsStore& panels, std::function<void()> onClose, QWidget* parent = nullptr);

private:
    void refresh();

    PanelsStore& m_panels;
    QToolButton* m_undo;
    QToolButton* m_redo;
    QToolButton* m_delete;
    bool m_deleteRed = false;
};

} // namespace qb
