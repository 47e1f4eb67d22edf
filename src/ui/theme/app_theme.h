#pragma once

#include <QFont>

#include "utils/dynamic_color.h"

#include <QColor>
#include <QPalette>
#include <QString>

class QApplication;
class QCheckBox;

namespace qb {

struct SwitchColors
{
    QColor thumb;
    QColor trackOn;
    QColor trackOff;
};

// The application's look: the colour scheme generated from the brand seed, and what the views
// need from it. apply() installs it application-wide.
struct AppTheme
{
    static constexpr QRgb kSeed = 0xff2f7cf6;

    color::ColorScheme colors;
    SwitchColors switches;
    // Menu entries use Segoe UI, or the system's sans font where it is not installed.
    QString menuFontFamily;

    QPalette palette() const;
    QString styleSheet() const;
    // Installs the style (which draws switches), the palette and the style sheet.
    void apply(QApplication& app) const;
};

AppTheme buildAppTheme();

// What is selected on the canvas, and the marquee that selects it.
inline constexpr QRgb kSelectionBlue = 0xff2196f3;

// The side panels and the inspector, by role.
namespace side_panel_colors {
inline constexpr QRgb kHeaderBackground = 0xfff5f5f5;
inline constexpr QRgb kHeaderLine = 0xffe0e0e0;
inline constexpr QRgb kHeaderText = 0xff1d1d1f;
inline constexpr QRgb kHeaderIcon = 0xff616161;
// The builder header's bin while buttons are selected.
inline constexpr QRgb kDeleteSelected = 0xffef5350;
// Icons of enabled destructive actions in the inspector.
inline constexpr QRgb kDestructive = 0xffd93025;
inline constexpr QRgb kAction = 0xff1d1d1f;
inline constexpr QRgb kMutedText = 0xff8a8a8f;
inline constexpr QRgb kPrimary = 0xff2f7cf6;
inline constexpr QRgb kPrimaryFaint = 0x142f7cf6;
inline constexpr QRgb kClipboardText = 0xff1e88e5;
inline constexpr QRgb kBannerBackground = 0xffe3f2fd;
inline constexpr QRgb kBannerText = 0xff0d47a1;
inline constexpr QRgb kMatchWarning = 0xfff57c00;
inline constexpr QRgb kMatchSuccess = 0xff388e3c;
inline constexpr QRgb kBadgeText = 0xff2e7d32;
inline constexpr QRgb kBadgeBackground = 0xffe8f5e9;
inline constexpr QRgb kTileFill = 0xffdcdce2;
inline constexpr QRgb kTileFillDisabled = 0xffececf0;
inline constexpr QRgb kTileOutline = 0xffb8b8bf;
inline constexpr QRgb kFieldBorder = 0xffc7c7cc;
inline constexpr QRgb kFieldBackground = 0xffffffff;
inline constexpr QRgb kSwatchBorder = 0x33000000;
inline constexpr QRgb kSwatchDarkText = 0xff000000;
inline constexpr QRgb kSwatchLightText = 0xffffffff;
} // namespace side_panel_colors

// The application font at a size in logical pixels. Qt takes whole pixel sizes only; a fractional
// size goes through the equivalent point size at the screen's logical DPI.
QFont pixelFont(double pixels, QFont::Weight weight = QFont::Normal);

// Check boxes marked this way are drawn as switches by the application style.
// The scale, when not 1, goes in kSwitchScaleProperty.
inline constexpr char kSwitchProperty[] = "qbSwitch";
inline constexpr char kSwitchScaleProperty[] = "qbSwitchScale";
void makeSwitch(QCheckBox* box, double scale = 1.0);

} // namespace qb
