#pragma once

#include <QLayout>
#include <QList>
#include <QMargins>

namespace qb {

// Lays its items out left to right at their size hints and wraps onto further lines at the width
// it is given; its height follows from that width. A line always takes its first item, however
// wide.
class FlowLayout : public QLayout
{
public:
    FlowLayout(QWidget* parent, int spacing, const QMargins& margins = {});
    ~FlowLayout() override;
    FlowLayout(const FlowLayout&) = delete;
    FlowLayout& operator=(const FlowLayout&) = delete;

    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;

private:
    // Places the items in rect when apply is set; returns the height they take there.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_spacing;
};

} // namespace qb
