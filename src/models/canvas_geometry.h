#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

namespace qb {

class PanelButton;

// The canvas every panel's buttons lie on: its size, its grid, the smallest button, and the rules
// that snap buttons to the grid and keep them on the canvas. Coordinates are logical pixels from
// the canvas's top-left corner, y downwards.
class CanvasGeometry
{
public:
    static constexpr double kWidth = 360;
    static constexpr double kHeight = 640;
    static constexpr double kGridStep = 10;
    static constexpr double kMinButtonWidth = 20;
    static constexpr double kMinButtonHeight = 10;

    // The canvas in whole pixels, for the views that lay it out.
    static constexpr QSize size() { return QSize(int(kWidth), int(kHeight)); }

    // Nearest multiple of the grid step, halves away from zero.
    static double snap(double value);
    // Keeps a button of this width or height on the canvas; one larger than the canvas goes to 0.
    static double clampX(double x, double width);
    static double clampY(double y, double height);
    // A top-left point snapped and then kept on the canvas for a button of this size.
    static QPointF placed(QPointF point, QSizeF size);

    // Where a move of the button by delta ends: snapped, and kept on the canvas.
    static QPointF movedPosition(const PanelButton& button, QPointF delta);
    // The geometry a resize ends in: kept within range, snapped, never leaving the canvas.
    static QRectF resizedGeometry(const PanelButton& button, double dx, double dy, double dw, double dh);
    // Top-left corner of a template of this size dropped at a point.
    static QPointF templateDropPosition(QPointF dropPoint, double width, double height);
};

} // namespace qb
