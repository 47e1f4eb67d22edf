#include "models/canvas_geometry.h"

#include "models/panel_button.h"

#include <algorithm>
#include <cmath>

namespace qb {

namespace {

// Keeps v within lo..hi; an empty range (something larger than the canvas) gives lo.
double keepWithin(double v, double lo, double hi)
{
    return std::max(lo, std::min(v, hi));
}

} // namespace

double CanvasGeometry::snap(double value)
{
    // std::round takes halves away from zero.
    return std::round(value / kGridStep) * kGridStep;
}

double CanvasGeometry::clampX(double x, double width)
{
    return std::clamp(x, 0.0, std::max(0.0, kWidth - width));
}

double CanvasGeometry::clampY(double y, double height)
{
    return std::clamp(y, 0.0, std::max(0.0, kHeight - height));
}

QPointF CanvasGeometry::placed(QPointF point, QSizeF size)
{
    return QPointF(clampX(snap(point.x()), size.width()), clampY(snap(point.y()), size.height()));
}

QPointF CanvasGeometry::movedPosition(const PanelButton& button, QPointF delta)
{
    // A button moved past the edge would be clipped away and could never be reached again; the
    // furthest place is the last grid line from which it still fits.
    auto place = [](double value, double size, double extent) {
        return keepWithin(snap(value), 0, std::floor((extent - size) / kGridStep) * kGridStep);
    };
    return QPointF(place(button.x() + delta.x(), button.width(), kWidth),
                   place(button.y() + delta.y(), button.height(), kHeight));
}

QRectF CanvasGeometry::resizedGeometry(const PanelButton& button, double dx, double dy, double dw, double dh)
{
    const double x = snap(keepWithin(button.x() + dx, 0, kWidth - kMinButtonWidth));
    const double y = snap(keepWithin(button.y() + dy, 0, kHeight - kMinButtonHeight));
    double w = snap(keepWithin(button.width() + dw, kMinButtonWidth, kWidth));
    double h = snap(keepWithin(button.height() + dh, kMinButtonHeight, kHeight));
    // The right and bottom edges stay on the canvas too.
    w = std::min(w, kWidth - x);
    h = std::min(h, kHeight - y);
    return QRectF(x, y, w, h);
}

QPointF CanvasGeometry::templateDropPosition(QPointF dropPoint, double width, double height)
{
    const double x = snap(keepWithin(dropPoint.x() - width / 2, 0, kWidth - width));
    const double y = snap(keepWithin(dropPoint.y() - height / 2, 0, kHeight - height));
    return QPointF(x, y);
}

} // namespace qb
