#include "ui/theme/app_style.h"

#include <QCheckBox>
#include <QMenu>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace qb {

AppStyle::AppStyle(const SwitchColors& switches)
    : QProxyStyle(QStyleFactory::create("Fusion")), m_switches(switches)
{}

bool AppStyle::isSwitch(const QWidget* widget)
{
    return widget && widget->property(kSwitchProperty).toBool();
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    if (element != PE_IndicatorCheckBox || !isSwitch(widget)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const bool on = option->state & State_On;
    const QRectF track(option->rect.x(), option->rect.y() + (option->rect.height() - kTrackHeight) / 2.0,
                       kTrackWidth, kTrackHeight);
    const double inset = (kTrackHeight - kThumbDiameter) / 2.0;
    // The thumb keeps its full size when off.
    const QRectF thumb(on ? track.right() - inset - kThumbDiameter : track.left() + inset,
                       track.top() + inset, kThumbDiameter, kThumbDiameter);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(on ? m_switches.trackOn : m_switches.trackOff);
    painter->drawRoundedRect(track, kTrackHeight / 2.0, kTrackHeight / 2.0);
    painter->setBrush(m_switches.thumb);
    painter->drawEllipse(thumb);
    painter->restore();
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (isSwitch(widget)) {
        if (metric == PM_IndicatorWidth)
            return kTrackWidth;
        if (metric == PM_IndicatorHeight)
            return kTrackHeight;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void AppStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // Rounded menu corners show the window behind them only on a translucent window, which has to
    // be asked for before the window exists.
    if (qobject_cast<QMenu*>(widget) && !widget->testAttribute(Qt::WA_WState_Created))
        widget->setAttribute(Qt::WA_TranslucentBackground);
}

} // namespace qb
