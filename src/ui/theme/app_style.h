#pragma once

#include "ui/theme/app_theme.h"

#include <QProxyStyle>

namespace qb {

// Fusion with the application's switches: check boxes marked with kSwitchProperty are drawn as a
// rounded track with a round thumb, and menus get the transparent corners their rounding needs.
class AppStyle : public QProxyStyle
{
    Q_OBJECT
public:
    static constexpr int kTrackWidth = 52;
    static constexpr int kTrackHeight = 32;
    static constexpr int kThumbDiameter = 24;

    explicit AppStyle(const SwitchColors& switches);

    static bool isSwitch(const QWidget* widget);
    // 1 unless the switch asked for another size.
    static double switchScale(const QWidget* widget);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

private:
    SwitchColors m_switches;
};

} // namespace qb
