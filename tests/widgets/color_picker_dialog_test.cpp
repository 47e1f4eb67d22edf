/*
 * Checks ColorPickerDialog and its ColorPicker: the picker's size, that the RGB, HSV and HSL rows
 * show one colour, clicks on the palette and the hue bar, the ways of leaving without a colour,
 * the exact colour Select hands over, and that wheel events change nothing. The helpers row and
 * type read and write one row's three spin boxes through channelField, so the tests drive the
 * picker as a user typing would. Tests that look at sizes or send clicks first show the dialog and
 * process events. The last test installs WheelGuard on the whole application.
 */
#include "ui/widgets/color_picker_dialog.h"

#include "ui/dialogs/custom_color_dialog.h"
#include "ui/widgets/color_picker.h"
#include "ui/widgets/wheel_guard.h"
#include "widgets/widget_events.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

using namespace qb;
using namespace qb::test;
using Model = ColorPicker::Model;

namespace {

// Reads channels 0, 1 and 2 of one model's row in that order, so a whole row can be compared with
// an expected array in one step.
std::array<int, 3> row(const ColorPicker& picker, Model model)
{
    return {picker.channelField(model, 0)->value(), picker.channelField(model, 1)->value(),
            picker.channelField(model, 2)->value()};
}

// Sets channel 0, then 1, then 2, one spin box at a time, so the test sees the colour the picker
// holds after the last of the three is set.
void type(ColorPicker& picker, Model model, std::array<int, 3> values)
{
    for (int channel = 0; channel < 3; ++channel) {
        picker.channelField(model, channel)->setValue(values[static_cast<std::size_t>(channel)]);
    }
}

// The picker fits the inspector: 300 wide, its palette at 80 % of a square's height.
TEST(ColorPickerTest, IsThreeHundredPixelsWideWithAPaletteAtFourFifthsOfItsHeight)
{
    ColorPickerDialog* dialog = new ColorPickerDialog(QColor(0x33, 0x66, 0x99));
    dialog->show();
    // Processing events after show lets the dialog lay itself out, so the widths and geometries
    // read below are the laid-out ones.
    QApplication::processEvents();
    ColorPicker* picker = dialog->picker();
    EXPECT_EQ(picker->width(), 300);
    // 240 is four fifths of the picker's 300-pixel width.
    EXPECT_EQ(picker->palette()->size(), QSize(300, 240));
    // The dialog may add at most a 12-pixel margin on each side: 300 + 2 × 12 = 324.
    EXPECT_LE(dialog->width(), 300 + 2 * 12);
    for (Model model : {Model::rgb, Model::hsv, Model::hsl}) {
        for (int channel = 0; channel < 3; ++channel) {
            const QSpinBox* field = picker->channelField(model, channel);
            EXPECT_TRUE(field->isVisible());
            // A field whose right edge passed the picker's width would be cut off.
            EXPECT_LE(field->geometry().right(), picker->width());
        }
    }
    delete dialog;
}

// Typing a colour's channels in one row writes the same colour in the other two; typing the shown
// values back in either hue row gives the colour again, within the rounding of whole degrees and
// percents.
TEST(ColorPickerTest, TheThreeRowsShowOneColourAndTypedValuesComeBack)
{
    // Hue is in whole degrees and the other two in whole percents. For 0x336699 = (51, 102, 153):
    // max 153 and min 51 give V = 153/255 = 60 %, S = 102/153 ≈ 67 %, L = (153 + 51)/2/255 = 40 %
    // and HSL saturation 0.4/0.8 = 50 %; blue is largest, so hue = 240 + 60 × (51 − 102)/102 =
    // 210.
    const struct
    {
        std::array<int, 3> rgb;
        std::array<int, 3> hsv;
        std::array<int, 3> hsl;
        bool grey;
    } cases[] = {
        {{0x33, 0x66, 0x99}, {210, 67, 60}, {210, 50, 40}, false},
        {{0xff, 0x00, 0x00}, {0, 100, 100}, {0, 100, 50}, false},
        {{0x10, 0xb9, 0x81}, {160, 91, 73}, {160, 84, 39}, false},
        {{0xec, 0x48, 0x99}, {330, 69, 93}, {330, 81, 60}, false},
        {{0xf5, 0x9e, 0x0b}, {38, 96, 96}, {38, 92, 50}, false},
        {{0x80, 0x80, 0x80}, {0, 0, 50}, {0, 0, 50}, true},
        {{0xff, 0xff, 0xff}, {0, 0, 100}, {0, 0, 100}, true},
        {{0x00, 0x00, 0x00}, {0, 0, 0}, {0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QColor(c.rgb[0], c.rgb[1], c.rgb[2]).name().toStdString());
        // Each case starts from a colour that none of the cases uses, so typing the row must
        // really change the colour.
        ColorPicker picker(QColor(0x12, 0x34, 0x56));
        type(picker, Model::rgb, c.rgb);
        EXPECT_EQ(picker.color(), QColor(c.rgb[0], c.rgb[1], c.rgb[2]));
        // A grey has no hue of its own: only its saturation and value or lightness are compared.
        const auto shown = [&](Model model) {
            auto values = row(picker, model);
            if (c.grey) {
                // Any hue fits a grey, so the hue field is zeroed before comparing.
                values[0] = 0;
            }
            return values;
        };
        EXPECT_EQ(shown(Model::hsv), c.hsv);
        EXPECT_EQ(shown(Model::hsl), c.hsl);

        for (Model model : {Model::hsv, Model::hsl}) {
            // A fresh picker for each hue model keeps the HSV result apart from the HSL one.
            ColorPicker back(Qt::white);
            type(back, model, model == Model::hsv ? c.hsv : c.hsl);
            // The row typed in keeps what was typed.
            EXPECT_EQ(row(back, model), model == Model::hsv ? c.hsv : c.hsl);
            const auto rgb = row(back, Model::rgb);
            for (std::size_t i = 0; i < 3; ++i) {
                // Whole degrees and percents lose precision: one percent of 255 is 2.55, so each
                // channel may be off by up to 3.
                EXPECT_LE(std::abs(rgb[i] - c.rgb[i]), 3) << "channel " << i;
            }
            // The RGB row and the picker's colour must agree exactly, even where both differ
            // slightly from the case's colour.
            EXPECT_EQ(back.color(), QColor(rgb[0], rgb[1], rgb[2]));
        }
    }
}

// The palette picks saturation across and value down for the hue of the bar; the bar changes the
// hue alone.
TEST(ColorPickerTest, ThePaletteAndTheHueBarPickWhereTheyAreClicked)
{
    ColorPickerDialog dialog(QColor(0xff, 0x00, 0x00));
    dialog.show();
    QApplication::processEvents();
    ColorPicker* picker = dialog.picker();
    QWidget* palette = picker->palette();
    // The far corner at the palette's full width and height stands for full saturation and zero
    // value.
    const QPointF last(palette->width(), palette->height());
    const struct
    {
        QPointF at;
        QColor expected;
    } spots[] = {
        {{0, 0}, QColor(0xff, 0xff, 0xff)},
        {{last.x(), 0}, QColor(0xff, 0x00, 0x00)},
        {{0, last.y()}, QColor(0x00, 0x00, 0x00)},
        {{last.x(), last.y() / 4}, QColor(0xbf, 0x00, 0x00)},
    };
    // Across is saturation and down is value. A quarter of the way down at the right edge leaves
    // value 0.75 × 255 = 191.25, which is 0xbf of pure red.
    for (const auto& spot : spots) {
        SCOPED_TRACE(spot.expected.name().toStdString());
        clickAt(palette, spot.at);
        EXPECT_EQ(picker->color(), spot.expected);
        EXPECT_EQ(dialog.currentColor(), spot.expected);
        EXPECT_EQ(row(*picker, Model::rgb),
                  (std::array{spot.expected.red(), spot.expected.green(), spot.expected.blue()}));
    }

    // Sets full saturation and value first, so the hue bar click below can be checked to leave
    // them at 100 %.
    clickAt(palette, QPointF(last.x(), 0));
    QWidget* hues = picker->hueBar();
    // The middle of the bar is expected to be hue 180, within 2 degrees.
    clickAt(hues, QPointF(hues->width() / 2.0, hues->height() / 2.0));
    EXPECT_NEAR(picker->hue(), 180, 2);
    EXPECT_EQ(picker->color().rgb(),
              QColor::fromHsv(static_cast<int>(std::lround(picker->hue())), 255, 255).rgb());
    EXPECT_EQ(row(*picker, Model::hsv)[1], 100);
    EXPECT_EQ(row(*picker, Model::hsv)[2], 100);
}

// Escape in a field, Cancel and closing the window all end the dialog with no colour, however the
// colour was changed before.
TEST(ColorPickerTest, EscapeCancelAndClosingGiveNoColour)
{
    const struct
    {
        const char* way;
        std::function<void(ColorPickerDialog&)> leave;
    } ways[] = {
        {"Escape in a field",
         [](ColorPickerDialog& dialog) {
             QSpinBox* field = dialog.picker()->channelField(Model::rgb, 0);
             focus(field);
             pressKey(field, Qt::Key_Escape);
         }},
        {"Escape in the palette",
         [](ColorPickerDialog& dialog) {
             focus(dialog.picker()->palette());
             pressKey(dialog.picker()->palette(), Qt::Key_Escape);
         }},
        {"Cancel",
         [](ColorPickerDialog& dialog) {
             dialog.findChild<QPushButton*>("cancelButton")->click();
         }},
        {"closing the window",
         [](ColorPickerDialog& dialog) {
             dialog.close();
         }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        // The QPointer becomes null if leaving deletes the dialog, which the check at the end
        // allows for.
        QPointer<ColorPickerDialog> dialog = new ColorPickerDialog(QColor(0x33, 0x66, 0x99));
        std::optional<int> finished;
        bool accepted = false;
        QObject::connect(dialog, &QDialog::finished, [&finished](int result) { finished = result; });
        QObject::connect(dialog, &QDialog::accepted, [&accepted] { accepted = true; });
        dialog->show();
        QApplication::processEvents();
        // The colour is changed before leaving, so the test shows that a change alone never turns
        // leaving into an accept.
        dialog->setCurrentColor(Qt::red);
        w.leave(*dialog);
        QApplication::processEvents();
        // The optional tells "finished never emitted" apart from any result, so finished must have
        // fired, and with Rejected.
        EXPECT_EQ(finished, std::optional<int>(QDialog::Rejected));
        EXPECT_FALSE(accepted);
        if (dialog) {
            EXPECT_FALSE(dialog->isVisible());
            delete dialog;
        }
    }
}

// What Select hands over is the colour shown, to the bit: as set, as typed, as picked; an opacity
// is dropped.
TEST(ColorPickerTest, SelectGivesThePickedColourExactly)
{
    const struct
    {
        const char* how;
        std::function<void(CustomColorDialog&)> pick;
        QColor expected;
    } picks[] = {
        {"untouched", [](CustomColorDialog&) {}, QColor(0xa1, 0xb2, 0xc3)},
        {"set with an opacity",
         [](CustomColorDialog& d) { d.setCurrentColor(QColor(0x12, 0x34, 0x57, 0x40)); },
         QColor(0x12, 0x34, 0x57)},
        {"typed",
         [](CustomColorDialog& d) {
             type(*d.picker(), Model::rgb, {1, 254, 127});
         },
         QColor(1, 254, 127)},
        {"typed as HSL",
         [](CustomColorDialog& d) {
             type(*d.picker(), Model::hsl, {0, 100, 50});
         },
         QColor(0xff, 0, 0)},
        {"clicked on the palette",
         [](CustomColorDialog& d) {
             QWidget* palette = d.picker()->palette();
             clickAt(palette, QPointF(0, palette->height()));
         },
         QColor(0, 0, 0)},
    };
    for (const auto& p : picks) {
        SCOPED_TRACE(p.how);
        // The starting colour has an opacity of 0x80, so the untouched case also checks that the
        // opacity is dropped.
        CustomColorDialog dialog(QColor(0xa1, 0xb2, 0xc3, 0x80));
        dialog.show();
        QApplication::processEvents();
        std::optional<QColor> result;
        // The colour is read inside the accepted handler, at the moment Select accepts.
        QObject::connect(&dialog, &QDialog::accepted, [&] { result = dialog.picked(); });
        p.pick(dialog);
        dialog.findChild<QPushButton*>("selectButton")->click();
        ASSERT_TRUE(result);
        // rgba compares alpha too, and the expected colours are all fully opaque.
        EXPECT_EQ(result->rgba(), p.expected.rgba());
        // The string form must match QColor::name, the #rrggbb form with no alpha.
        EXPECT_EQ(ColorPickerDialog::colorString(*result), p.expected.name());
    }
}

// Scrolling over the picker changes no colour unless the user chose the field first.
TEST(ColorPickerTest, AWheelOverAnUnfocusedFieldOrThePaletteChangesNothing)
{
    // The guard is installed on the application, so it sees the wheel events of every widget in
    // the dialog.
    WheelGuard::install(*qApp);
    ColorPickerDialog dialog(QColor(0x33, 0x66, 0x99));
    dialog.show();
    QApplication::processEvents();
    ColorPicker* picker = dialog.picker();
    // Focus sits on the RGB red field, and that field is never scrolled over, so every field below
    // is unfocused.
    focus(picker->channelField(Model::rgb, 0));
    int changes = 0;
    QObject::connect(picker, &ColorPicker::colorChanged, [&changes] { ++changes; });
    for (QWidget* over :
         {static_cast<QWidget*>(picker->channelField(Model::hsv, 1)),
          static_cast<QWidget*>(picker->channelField(Model::rgb, 2)), picker->palette(), picker->hueBar()}) {
        SCOPED_TRACE(over->objectName().toStdString());
        wheelOver(over);
        EXPECT_EQ(picker->color(), QColor(0x33, 0x66, 0x99));
    }
    // No colorChanged at all, not only the same colour at the end.
    EXPECT_EQ(changes, 0);
}

} // namespace
