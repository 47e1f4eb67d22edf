/*
 * Lays layout items out left to right at their size hints, wrapping onto new lines. One routine,
 * arrange, both measures and places, so the height reported for a width always matches the layout
 * applied at that width. heightForWidth runs it without placing, and setGeometry runs it on the
 * given rect. The layout owns its items and deletes them with itself.
 */
#include "ui/widgets/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace qb {

FlowLayout::FlowLayout(QWidget* parent, int spacing, const QMargins& margins)
    : QLayout(parent), m_spacing(spacing)
{
    setContentsMargins(margins);
}

FlowLayout::~FlowLayout()
{
    qDeleteAll(m_items);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : m_items) {
        size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem* item : m_items) {
        const QSize hint = item->sizeHint();
        // Wraps only when the line already holds an item, so an item wider than the area still
        // gets a line to itself. area.right() + 1 is the first column past the area: for x 0 and
        // width 100, an item at x 60 that is 40 wide still fits.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + m_spacing;
            lineHeight = 0;
        }
        if (apply) {
            item->setGeometry(QRect(QPoint(x, y), hint));
        }
        x += hint.width() + m_spacing;
        lineHeight = std::max(lineHeight, hint.height());
    }
    // Height from rect's top to the last line's bottom, plus the bottom margin.
    return y + lineHeight - rect.y() + m.bottom();
}

} // namespace qb
