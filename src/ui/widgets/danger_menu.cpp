#include "ui/widgets/danger_menu.h"

#include <QAction>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionMenuItem>

namespace qb {

namespace {
const char* const kDangerProperty = "qbDanger";
} // namespace

DangerMenu::DangerMenu(ColorRole danger, QWidget* parent) : QMenu(parent), m_danger(danger) {}

void DangerMenu::markDanger(QAction* action)
{
    action->setProperty(kDangerProperty, true);
}

void DangerMenu::paintEvent(QPaintEvent* event)
{
    QMenu::paintEvent(event);
    QPainter p(this);
    for (QAction* action : actions()) {
        if (!action->property(kDangerProperty).toBool() || !action->isVisible()) {
            continue;
        }
        const QRect rect = actionGeometry(action);
        if (!rect.intersects(event->rect())) {
            continue;
        }
        QStyleOptionMenuItem option;
        initStyleOption(&option, action);
        option.text.clear();
        option.icon = QIcon();
        // The style sheet's entries have no background of their own: without covering the entry
        // first, its text and icon in the menu's colours would show under the ones drawn here.
        p.fillRect(rect, themeColor(ColorRole::menu));
        style()->drawControl(QStyle::CE_MenuItem, &option, &p, this);
        // As the style sheet lays entries out: 12 pixels of padding, then the icon column.
        const int left = rect.left() + 12;
        action->icon().paint(&p, QRect(left + 2, rect.center().y() - 7, 16, 16));
        p.setPen(themeColor(action->isEnabled() ? m_danger : ColorRole::menuDisabledText));
        p.setFont(font());
        p.drawText(QRect(left + 24, rect.top(), rect.width() - left - 24, rect.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, action->text());
    }
}

} // namespace qb
