/*
 * Draws check boxes marked as switches on top of Fusion and makes menus translucent. pixelMetric
 * gives the switch indicator its scaled track size, so the layout reserves exactly the room
 * drawPrimitive paints in. Both read the same per-widget scale through switchScale. Any other
 * element, metric or widget goes to Fusion unchanged.
 */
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

double AppStyle::switchScale(const QWidget* widget)
{
    bool ok = false;
    const double scale = widget ? widget->property(kSwitchScaleProperty).toDouble(&ok) : 1.0;
    // A missing property, a value that is not a number, or a scale of zero or below all give 1, so
    // a switch never collapses to nothing.
    return ok && scale > 0 ? scale : 1.0;
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    if (element != PE_IndicatorCheckBox || !isSwitch(widget)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const bool on = option->state & State_On;
    const double scale = switchScale(widget);
    const double trackWidth = kTrackWidth * scale;
    const double trackHeight = kTrackHeight * scale;
    const double thumbDiameter = kThumbDiameter * scale;
    const QRectF track(option->rect.x(), option->rect.y() + (option->rect.height() - trackHeight) / 2.0,
                       trackWidth, trackHeight);
    // At scale 1 the track is 52 by 32 and the thumb 24, so the inset is (32 - 24) / 2 = 4 on
    // every side of the thumb.
    const double inset = (trackHeight - thumbDiameter) / 2.0;
    // The thumb keeps its full size when off.
    const QRectF thumb(on ? track.right() - inset - thumbDiameter : track.left() + inset, track.top() + inset,
                       thumbDiameter, thumbDiameter);
    // Saved and restored so the pen, brush and antialiasing set here do not carry over into the
    // caller's later drawing.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(on ? m_switches.trackOn : m_switches.trackOff);
    // A corner radius of half the height makes both ends fully round.
    painter->drawRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);
    painter->setBrush(m_switches.thumb);
    painter->drawEllipse(thumb);
    painter->restore();
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (isSwitch(widget)) {
        if (metric == PM_IndicatorWidth)
            return qRound(kTrackWidth * switchScale(widget));
        if (metric == PM_IndicatorHeight)
            return qRound(kTrackHeight * switchScale(widget));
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
