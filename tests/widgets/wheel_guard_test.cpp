/*
 * Tests the application-wide WheelGuard on a drop-down, a spin box and a slider. Inside a scroll
 * area, a wheel step over an unfocused control leaves its value alone and scrolls the area, while
 * a focused control changes. Inside a dialog, an unfocused control keeps its value. valueControlOf
 * must map a drop-down's open list to no control but the drop-down itself to itself. wheelOver
 * delivers each step to the innermost widget and then up its parents, as a real mouse wheel would.
 */
#include "ui/widgets/wheel_guard.h"

#include "widgets/widget_events.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace qb;
using qb::test::wheelOver;

namespace {

// The name feeds SCOPED_TRACE, make creates the control under the given parent, and value reads
// the number one wheel step should change.
struct Control
{
    const char* name;
    std::function<QWidget*(QWidget* parent)> make;
    std::function<int(QWidget*)> value;
};

// Each control starts where a single step down can move it: the drop-down at index 0 of three, the
// others at 5 of 0..10.
const Control kControls[] = {
    {"drop-down",
     [](QWidget* parent) {
         auto* box = new QComboBox(parent);
         box->addItems({QStringLiteral("<"), QStringLiteral("≤"), QStringLiteral("≥")});
         return box;
     },
     [](QWidget* w) {
         return static_cast<QComboBox*>(w)->currentIndex();
     }},
    {"spin box",
     [](QWidget* parent) {
         auto* box = new QSpinBox(parent);
         box->setRange(0, 10);
         box->setValue(5);
         return box;
     },
     [](QWidget* w) {
         return static_cast<QSpinBox*>(w)->value();
     }},
    {"slider",
     [](QWidget* parent) {
         auto* slider = new QSlider(Qt::Horizontal, parent);
         slider->setRange(0, 10);
         slider->setValue(5);
         return slider;
     },
     [](QWidget* w) {
         return static_cast<QSlider*>(w)->value();
     }},
};

class WheelGuardTest : public ::testing::Test
{
protected:
    // Installed on the application itself, so the guard sees the wheel events of every widget the
    // test creates.
    WheelGuardTest() { WheelGuard::install(*qApp); }
};

// Scrolling a side panel past a control leaves its value alone and scrolls the panel; once the
// user has chosen the control (it has the focus), the wheel changes it.
TEST_F(WheelGuardTest, AWheelOverAnUnfocusedControlScrollsThePanelInstead)
{
    for (const Control& c : kControls) {
        SCOPED_TRACE(c.name);
        QScrollArea area;
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        auto* other = new QSpinBox(content);
        column->addWidget(other);
        QWidget* control = c.make(content);
        column->addWidget(control);
        // The 2000-pixel spacing makes the content taller than the 400-pixel area, so the scroll
        // bar has room to move above 0.
        column->addSpacing(2000);
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(300, 400);
        area.show();
        QApplication::setActiveWindow(&area);
        // Focus goes to the other spin box, so the control under test is unfocused for the first
        // step.
        other->setFocus();
        QApplication::processEvents();
        const int before = c.value(control);

        wheelOver(control);
        EXPECT_EQ(c.value(control), before);
        EXPECT_GT(area.verticalScrollBar()->value(), 0);

        // Scrolling back puts the control under the middle point again, where wheelOver looks up
        // its target.
        area.verticalScrollBar()->setValue(0);
        QApplication::processEvents();
        control->setFocus();
        wheelOver(control);
        EXPECT_NE(c.value(control), before);
    }
}

TEST_F(WheelGuardTest, AWheelOverAnUnfocusedControlOfADialogChangesNothing)
{
    for (const Control& c : kControls) {
        SCOPED_TRACE(c.name);
        QDialog dialog;
        auto* column = new QVBoxLayout(&dialog);
        auto* other = new QSpinBox(&dialog);
        column->addWidget(other);
        QWidget* control = c.make(&dialog);
        column->addWidget(control);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        other->setFocus();
        QApplication::processEvents();
        const int before = c.value(control);
        wheelOver(control);
        EXPECT_EQ(c.value(control), before);
    }
}

// An open drop-down list is a window of its own: its wheel scrolls it as usual.
TEST_F(WheelGuardTest, TheOpenListOfADropDownIsNoControlOfIt)
{
    QComboBox box;
    box.addItems({QStringLiteral("a"), QStringLiteral("b")});
    box.show();
    box.showPopup();
    QApplication::processEvents();
    // The popup list's viewport is what receives the wheel events in the open list.
    QWidget* list = box.view()->viewport();
    EXPECT_EQ(WheelGuard::valueControlOf(list), nullptr);
    EXPECT_EQ(WheelGuard::valueControlOf(&box), &box);
    box.hidePopup();
}

} // namespace
