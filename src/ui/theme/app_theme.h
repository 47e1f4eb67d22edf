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

// The application font at a size in logical pixels. Qt takes whole pixel sizes only; a fractional
// size goes through the equivalent point size at the screen's logical DPI.
QFont pixelFont(double pixels, QFont::Weight weight = QFont::Normal);

// Check boxes marked this way are drawn as switches by the application style.
// The scale, when not 1, goes in kSwitchScaleProperty.
inline constexpr char kSwitchProperty[] = "qbSwitch";
inline constexpr char kSwitchScaleProperty[] = "qbSwitchScale";
void makeSwitch(QCheckBox* box, double scale = 1.0);

} // namespace qb
