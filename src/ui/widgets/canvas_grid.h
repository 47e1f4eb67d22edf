#pragma once

#include <QColor>
#include <QPixmap>

class QPainter;

namespace qb {

// The canvas background: the surface colour under grid lines every CanvasGeometry::kGridStep
// pixels. One grid cell is drawn once into a tile and the canvas is filled with it, which gives
// the same pixels as drawing every line, for a fraction of the time.
class CanvasGrid
{
public:
    // Paints the whole canvas (CanvasGeometry::size()) at the painter's origin.
    void paint(QPainter& painter, const QColor& surface, const QColor& line);

private:
    QPixmap m_tile;
    QColor m_surface;
    QColor m_line;
    qreal m_devicePixelRatio = 0;
};

} // namespace qb
