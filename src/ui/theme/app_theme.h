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

// Interactive findings: the left and right sides of the balance bars and the graded-by-side
// table, the card borders and quiet texts of the rows, and the layer that dims the findings
// while the review is open.
struct FindingsColors
{
    static constexpr QRgb leftSide = 0xff1e88e5;
    static constexpr QRgb leftSideLight = 0xff90caf9;
    static constexpr QRgb rightSide = 0xfffb8c00;
    static constexpr QRgb rightSideLight = 0xffffcc80;
    static constexpr QRgb emptyBar = 0xffe0e0e0;
    static constexpr QRgb cardBorder = 0xffe0e0e0;
    static constexpr QRgb choiceBorder = 0xffbdbdbd;
    static constexpr QRgb text = 0xff212121;
    static constexpr QRgb quietText = 0xff757575;
    static constexpr QRgb disabledIcon = 0xffbdbdbd;
    static constexpr QRgb badge = 0xffeeeeee;
    static constexpr QRgb card = 0xffffffff;
    static constexpr QRgb onAccent = 0xffffffff;
    // Black at 40 %.
    static constexpr QRgb scrim = 0x66000000;
};

// The application font at a size in logical pixels. Qt takes whole pixel sizes only; a fractional
// size goes through the equivalent point size at the screen's logical DPI.
QFont pixelFont(double pixels, QFont::Weight weight = QFont::Normal);

// Check boxes marked this way are drawn as switches by the application style.
// The scale, when not 1, goes in kSwitchScaleProperty.
inline constexpr char kSwitchProperty[] = "qbSwitch";
inline constexpr char kSwitchScaleProperty[] = "qbSwitchScale";
void makeSwitch(QCheckBox* box, double scale = 1.0);

} // namespace qb
