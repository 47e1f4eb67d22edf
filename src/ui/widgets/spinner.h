#pragma once

#include "ui/theme/app_theme.h"

#include <QWidget>

class QVariantAnimation;

namespace qb {

// A turning arc, shown while something runs: the panels loading, a recovery action, an update
// check. Its size and stroke fit where it stands; the arc keeps a stroke's width from the edge.
class Spinner : public QWidget
{
public:
    explicit Spinner(QWidget* parent = nullptr, int size = 36, int stroke = 4,
                     ColorRole colour = ColorRole::activeIcon);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* m_turn;
    int m_stroke;
    ColorRole m_colour;
};

} // namespace qb
