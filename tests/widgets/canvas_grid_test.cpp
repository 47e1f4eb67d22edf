/*
 * Checks that CanvasGrid paints exactly the pixels of the older drawing, which fills the surface
 * and then strokes each grid line one at a time. Both helpers paint into same-sized transparent
 * images at one device pixel ratio. The test compares the two pixel by pixel over several scales
 * and colour pairs, painting each case twice with one grid kept across all cases.
 */
#include "ui/widgets/canvas_grid.h"

#include "models/canvas_geometry.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace qb;

namespace {

// The canvas as it was drawn before the tile: the surface, then every grid line.
QImage drawnLineByLine(qreal dpr, const QColor& surface, const QColor& line)
{
    // The buffer is sized in device pixels, while setDevicePixelRatio lets the painter keep
    // working in canvas units; at a ratio of 2 each unit spans two pixels per side, so a 0.5-wide
    // line is one device pixel wide.
    QImage image(CanvasGeometry::size() * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // Starting from transparent matters for the half-transparent surface case, whose pixels keep
    // partial alpha; drawnByGrid starts from the same fill.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(QRect(QPoint(0, 0), CanvasGeometry::size()), surface);
    p.setPen(QPen(line, 0.5));
    // The <= also strokes the line on the far edge whenever the width is a whole number of steps.
    for (double x = 0; x <= CanvasGeometry::kWidth; x += CanvasGeometry::kGridStep) {
        p.drawLine(QPointF(x, 0), QPointF(x, CanvasGeometry::kHeight));
    }
    for (double y = 0; y <= CanvasGeometry::kHeight; y += CanvasGeometry::kGridStep) {
        p.drawLine(QPointF(0, y), QPointF(CanvasGeometry::kWidth, y));
    }
    return image;
}

QImage drawnByGrid(CanvasGrid& grid, qreal dpr, const QColor& surface, const QColor& line)
{
    QImage image(CanvasGeometry::size() * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    grid.paint(p, surface, line);
    return image;
}

TEST(CanvasGridTest, PaintsTheSamePixelsAsEveryLineDrawnInTurn)
{
    struct Case
    {
        qreal dpr;
        QColor surface;
        QColor line;
    };
    // View and edit mode's opacities over light and dark surfaces, at the common scale factors and
    // one whose cell is not a whole number of device pixels.
    const Case cases[] = {
        {1.0, QColor(255, 255, 255), QColor(0, 0, 0, 26)},
        {1.0, QColor(255, 255, 255), QColor(0, 0, 0, 51)},
        {1.0, QColor(28, 28, 30), QColor(255, 255, 255, 26)},
        {2.0, QColor(255, 255, 255), QColor(0, 0, 0, 26)},
        {2.0, QColor(28, 28, 30), QColor(255, 255, 255, 51)},
        {1.5, QColor(242, 242, 247), QColor(60, 60, 67, 51)},
        {1.25, QColor(255, 255, 255), QColor(0, 0, 0, 26)},
        {1.0, QColor(255, 255, 255, 128), QColor(0, 0, 0, 51)},
    };
    // One grid serves every case, so each first round also shows that a tile kept from the
    // previous case's scale or colours is not handed back.
    CanvasGrid grid;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "dpr " << c.dpr << " surface " << c.surface.name(QColor::HexArgb).toStdString()
                     << " line " << c.line.name(QColor::HexArgb).toStdString());
        const QImage expected = drawnLineByLine(c.dpr, c.surface, c.line);
        // Twice: the second paint comes from the kept tile.
        for (int round = 0; round < 2; ++round) {
            const QImage got = drawnByGrid(grid, c.dpr, c.surface, c.line);
            ASSERT_EQ(got.size(), expected.size());
            int differing = 0;
            for (int y = 0; y < got.height(); ++y) {
                for (int x = 0; x < got.width(); ++x) {
                    // Comparing QRgb values, alpha included, counts every differing pixel instead
                    // of stopping at the first, so a failure reports how many differ.
                    differing += got.pixel(x, y) != expected.pixel(x, y);
                }
            }
            EXPECT_EQ(differing, 0) << "round " << round;
        }
    }
}

} // namespace
