/*
 * Checks CanvasGeometry's rules for placing buttons: snapping to a 10-unit grid, keeping a button
 * of a given size inside a 360 by 640 canvas, and how moves, resizes and template drops combine
 * the two. The helper at() builds a button with only its position and size set, and each case
 * table lists inputs with the expected result.
 */
#include "models/canvas_geometry.h"

#include "models/panel_button.h"

#include <gtest/gtest.h>

using namespace qb;

namespace {

// A button with fixed id and title; only its geometry varies between cases.
PanelButton at(double x, double y, double w, double h)
{
    return PanelButton(QStringLiteral("r"), "R", std::nullopt, x, y, w, h);
}

} // namespace

TEST(CanvasGeometryTest, SnapsAndKeepsButtonsOnTheCanvas)
{
    struct Case
    {
        double value, size, snapped, clampedX, clampedY;
    };
    // Snapping rounds to the nearest 10 with halves away from zero, so 5 gives 10, -5 gives -10
    // and 4.9 gives 0. Clamping keeps x within 0 to 360-size and y within 0 to 640-size: 305 with
    // size 60 becomes 300 in x but stays 305 in y. A size larger than the canvas leaves an empty
    // range and gives 0.
    const Case cases[] = {
        {4.9, 60, 0, 4.9, 4.9},
        {5, 60, 10, 5, 5},
        {-5, 60, -10, 0, 0},
        {-4.9, 60, 0, 0, 0},
        {15, 60, 20, 15, 15},
        {305, 60, 310, 300, 305},
        {620, 30, 620, 330, 610},
        {100, 400, 100, 0, 100},
        {100, 700, 100, 0, 0},
        {300, 60, 300, 300, 300},
        {123.456, 0, 120, 123.456, 123.456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value << " size " << c.size);
        EXPECT_DOUBLE_EQ(CanvasGeometry::snap(c.value), c.snapped);
        EXPECT_DOUBLE_EQ(CanvasGeometry::clampX(c.value, c.size), c.clampedX);
        EXPECT_DOUBLE_EQ(CanvasGeometry::clampY(c.value, c.size), c.clampedY);
    }
}

TEST(CanvasGeometryTest, MoveSnapsAndKeepsTheButtonOnTheCanvas)
{
    struct Case
    {
        PanelButton button;
        QPointF delta;
        QPointF result;
    };
    // The delta is added, snapped, then kept inside: 20+14=34 snaps to 30, 20+15=35 snaps to 40,
    // and a huge delta stops at 360-60=300 and 640-30=610.
    const Case cases[] = {
        {at(20, 20, 60, 30), {14, 0}, {30, 20}},
        {at(20, 20, 60, 30), {15, 0}, {40, 20}},
        {at(20, 20, 60, 30), {-15, -14}, {10, 10}},
        {at(20, 20, 60, 30), {-16, -16}, {0, 0}},
        {at(20, 20, 60, 30), {1000, 2000}, {300, 610}},
        {at(20, 20, 60, 30), {-500, -500}, {0, 0}},
        // A width off the grid: the furthest place still lies on the grid and inside.
        {at(20, 20, 65, 35), {1000, 1000}, {290, 600}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CanvasGeometry::movedPosition(c.button, c.delta), c.result)
            << c.delta.x() << "," << c.delta.y();
    }
}

TEST(CanvasGeometryTest, ResizeKeepsRangesSnapsAndStaysInside)
{
    struct Case
    {
        PanelButton button;
        QRectF change; // dx, dy, dw, dh
        QRectF result;
    };
    // Width and height are kept at least 20 and 10 and snapped: 30-16=14 snaps to 10 and 30-15=15
    // to 20. A button already past the edge, at x 350 with width 20, is pulled back to 340 even
    // with no change.
    const Case cases[] = {
        {at(350, 0, 20, 10), {0, 0, 0, 0}, {340, 0, 20, 10}},
        {at(0, 0, 60, 30), {0, 0, 0, -16}, {0, 0, 60, 10}},
        {at(0, 0, 60, 30), {0, 0, 0, -15}, {0, 0, 60, 20}},
        {at(0, 0, 60, 30), {0, 0, -100, -100}, {0, 0, 20, 10}},
        // Never past the right or bottom edge.
        {at(300, 600, 60, 40), {0, 0, 200, 200}, {300, 600, 60, 40}},
        {at(340, 630, 20, 10), {0, 0, 360, 640}, {340, 630, 20, 10}},
        {at(100, 100, 60, 30), {-200, -200, 500, 900}, {0, 0, 360, 640}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CanvasGeometry::resizedGeometry(c.button, c.change.x(), c.change.y(), c.change.width(),
                                                  c.change.height()),
                  c.result)
            << c.button.x() << "," << c.button.y();
    }
}

TEST(CanvasGeometryTest, TemplateDropPositionIsCentredKeptInsideAndSnapped)
{
    // The button is centred on the drop point: 355-50=305 is limited to 360-100=260, and 5-20=-15
    // becomes 0. In the next case, 104-30=74 snaps to 70 and 216-15=201 snaps to 200.
    EXPECT_EQ(CanvasGeometry::templateDropPosition({355, 5}, 100, 40), QPointF(260, 0));
    EXPECT_EQ(CanvasGeometry::templateDropPosition({104, 216}, 60, 30), QPointF(70, 200));
    // Larger than the canvas: the range is empty and the corner goes to 0.
    EXPECT_EQ(CanvasGeometry::templateDropPosition({200, 200}, 400, 700), QPointF(0, 0));
}
