#include "ui/widgets/panel_card.h"

#include "ui/theme/app_theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace qb {

PanelCard::PanelCard(bool rounded, QWidget* parent) : QWidget(parent), m_rounded(rounded)
{
    m_layout = new QVBoxLayout(this);
    // The margin is as wide as the corner radius, so the content never reaches the rounded corners
    // and needs no clipping of its own.
    m_layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    m_layout->setSpacing(0);
}

void PanelCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_rounded) {
        painter.fillRect(rect(), themeColor(ColorRole::surface));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(themeColor(ColorRole::hairline), 1));
    painter.setBrush(themeColor(ColorRole::surface));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

} // namespace qb
