#include "ui/widgets/canvas_grid.h"

#include "models/canvas_geometry.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace qb {

namespace {

void paintLines(QPainter& painter, const QColor& line, double width, double height)
{
    painter.setPen(QPen(line, 0.5));
    const auto lines = [](double extent) {
        return static_cast<int>(extent / CanvasGeometry::kGridStep);
    };
    for (int i = 0; i <= lines(width); ++i) {
        const double x = i * CanvasGeometry::kGridStep;
        painter.drawLine(QPointF(x, 0), QPointF(x, height));
    }
    for (int i = 0; i <= lines(height); ++i) {
        const double y = i * CanvasGeometry::kGridStep;
        painter.drawLine(QPointF(0, y), QPointF(width, y));
    }
}

} // namespace

void CanvasGrid::paint(QPainter& painter, const QColor& surface, const QColor& line)
{
    const QRectF canvas(QPointF(0, 0), CanvasGeometry::size());
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const double tileDevicePixels = CanvasGeometry::kGridStep * dpr;
    // A tile only repeats the lines exactly when a cell covers whole device pixels and nothing
    // shows through it; otherwise every line is drawn.
    if (surface.alpha() != 255 || std::abs(tileDevicePixels - std::round(tileDevicePixels)) > 1e-9) {
        painter.save();
        painter.fillRect(canvas, surface);
        paintLines(painter, line, CanvasGeometry::kWidth, CanvasGeometry::kHeight);
        painter.restore();
        return;
    }
    if (m_tile.isNull() || surface != m_surface || line != m_line || dpr != m_devicePixelRatio) {
        const int side = static_cast<int>(std::round(tileDevicePixels));
        m_tile = QPixmap(side, side);
        m_tile.setDevicePixelRatio(dpr);
        m_tile.fill(surface);
        QPainter tile(&m_tile);
        // The lines on all four edges, as the whole canvas has them around this cell; what falls
        // outside the tile is clipped as it is at the canvas's edges.
        paintLines(tile, line, CanvasGeometry::kGridStep, CanvasGeometry::kGridStep);
        m_surface = surface;
        m_line = line;
        m_devicePixelRatio = dpr;
    }
    painter.drawTiledPixmap(canvas, m_tile);
}

} // namespace qb
