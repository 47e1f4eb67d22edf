/*
 * Tests the inspector window against a live panels store in edit mode, checking both the widgets
 * it shows and what reaches the store. The InspectorTest fixture joins PanelsStoreTest with
 * InspectorHarness, and the tests reach the store, the inspector window, the recorded writes, the
 * notices and the fake dialogs through members of these bases. Each test calls edit() first,
 * because find(), select() and the other helpers read the store and inspector that edit() sets up.
 * A test then selects buttons, works the controls by object name, and compares working buttons,
 * undo stack depth, writer records or notices before and after.
 */
#include "ui/screens/inspector_window.h"

#include "services/image_cache.h"
#include "stores/interactive_findings_store.h"
#include "ui/screens/button_property_controls.h"
#include "ui/screens/button_text_fields.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/color_picker_dialog.h"
#include "ui/widgets/isolated_text_field.h"
#include "ui/widgets/notice_bar.h"
#include "ui/widgets/thumbnail.h"
#include "ui/widgets/variables_picker_view.h"

#include "support/held_image_workers.h"
#include "support/inspector_harness.h"
#include "support/manual_animation_driver.h"
#include "unit/panels_store_fixture.h"
#include "widgets/widget_events.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

using namespace qb;
using namespace qb::test;

namespace {

// An inspector in a window of its own, over a store in edit mode on its first panel.
class InspectorTest : public PanelsStoreTest, protected InspectorHarness
{
protected:
    // Base classes are built in the order they are listed, so PanelsStoreTest is fully constructed
    // before this argument is evaluated for InspectorHarness. The harness gets a PanelImages
    // folder inside the support folder.
    InspectorTest() : InspectorHarness(support.supportFolder() + QStringLiteral("/PanelImages")) {}

    // Builds a fresh editing session for these panels and returns its store. A second call in the
    // same test replaces the earlier store, which lets the width loops below start each case
    // clean.
    TestPanelsStore& edit(const QList<PanelDefinition>& panels)
    {
        // The file is written before the store is made, so the store's load reads these panels and
        // not earlier ones.
        writePanelsFile(panels);
        store = std::make_unique<TestPanelsStore>(collaborators());
        EXPECT_TRUE(waitFor(store->loading()));
        store->beginEditing();
        // Every later check assumes edit mode. With EXPECT, a failure here is reported and the
        // helper still goes on, so later checks also show what followed.
        EXPECT_TRUE(store->state().isEditing);
        showInspector(*store, 900);
        // Lets queued updates reach the inspector's widgets before the test reads them.
        QApplication::processEvents();
        return *store;
    }

    // Looks up a named descendant of the inspector. When none exists, the failure message carries
    // the name and nullptr is returned, so a misspelled name shows up in the output.
    template <typename T = QWidget> T* find(const char* name) const
    {
        T* found = inspector->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    QPushButton* push(const char* name) const { return find<QPushButton>(name); }
    // Visibility is judged relative to the inspector, so the answer does not depend on whether the
    // top-level window is on screen.
    bool shown(const char* name) const { return find(name)->isVisibleTo(inspector); }
    QString id(int index) const { return store->state().workingButtons[index].id(); }
    const PanelButton& working(int index) const { return store->state().workingButtons[index]; }
    // The undo depth. Tests compare it before and after a gesture to count the steps that gesture
    // recorded.
    int undoSteps() const { return static_cast<int>(store->state().undoStack.size()); }
    // The buttons at these places, as a click (one) or a marquee (several) selects them.
    void select(std::initializer_list<int> indexes)
    {
        // Clearing first makes the resulting selection exactly these buttons, whatever an earlier
        // step had selected.
        store->clearSelection();
        if (indexes.size() == 1) {
            store->selectButton(id(*indexes.begin()));
        } else {
            // A default QRectF is null, and uniting a null rect with another rect gives the other
            // one, so the first button's frame starts the area. For example, B at (100, 20) sized
            // 80 × 40 stretches the area to x = 180 and y = 60.
            QRectF area;
            for (int i : indexes) {
                const PanelButton& b = working(i);
                area = area.united(QRectF(b.x(), b.y(), b.width(), b.height()));
            }
            store->selectButtonsInRect(area);
        }
        // The marquee must take in only the listed buttons: if it also caught a neighbour, this
        // size check fails.
        EXPECT_EQ(store->state().selection.size(), static_cast<qsizetype>(indexes.size()));
        QApplication::processEvents();
    }
    IsolatedButtonTextField* field(const char* name) const
    {
        // Searches only inside the text-fields section and records no failure of its own, so
        // callers ASSERT on the result.
        return inspector->textFields()->findChild<IsolatedButtonTextField*>(QLatin1String(name));
    }
    // Leaves a field the way a press elsewhere does.
    void leave(IsolatedButtonTextField* f)
    {
        // Losing focus is what stores a field's typed text, as
        // TheLabelIsStoredOnceWhenTheFieldIsLeft shows. Processing events lets that handling run
        // before the caller reads the store.
        f->editor()->clearFocus();
        QApplication::processEvents();
    }
};

// Finds a visible top-level window by object name, and returns nullptr when there is none; tests
// use that to check that a dialog has closed. The static_cast takes for granted that the named
// window is a QDialog.
QDialog* openDialog(const char* name)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String(name) && top->isVisible()) {
            return static_cast<QDialog*>(top);
        }
    }
    return nullptr;
}

} // namespace

TEST_F(InspectorTest, PanelSectionFollowsThePanelListAndRenamesAtEachKeystroke)
{
    edit({panel("One"), panel("Two"), panel("Three")});
    struct Case
    {
        int selected;
        bool left;
        bool right;
        const char* position;
    };
    // In each case, selecting the first panel disables Move Left, selecting the last disables Move
    // Right, and the label shows the panel's place out of three.
    const Case cases[] = {{0, false, true, "1 / 3"}, {1, true, true, "2 / 3"}, {2, true, false, "3 / 3"}};
    for (const Case& c : cases) {
        store->selectPanel(QString(store->state().panels[c.selected].id()));
        QApplication::processEvents();
        EXPECT_EQ(push("movePanelLeft")->isEnabled(), c.left) << c.selected;
        EXPECT_EQ(push("movePanelRight")->isEnabled(), c.right) << c.selected;
        EXPECT_EQ(find<QLabel>("panelPosition")->text(), c.position);
        EXPECT_EQ(find<QLineEdit>("panelTitleField")->text(), store->state().panels[c.selected].title());
    }

    auto* title = find<QLineEdit>("panelTitleField");
    // The field is focused and its text selected, so the typed text replaces "Three", the title
    // left showing by the loop's last case.
    focus(title);
    title->selectAll();
    typeText(title, "Ab");
    // The store takes the new title at each keystroke, without the field being left.
    EXPECT_EQ(store->state().selectedPanel()->title(), "Ab");
    // writes.last() is the panel list written most recently. Index 2 is the third panel, which is
    // still selected from the loop.
    EXPECT_EQ(writer.writes.last()[2].title(), "Ab");

    // Another panel's title replaces what was typed.
    store->selectPanel(QString(store->state().panels[0].id()));
    QApplication::processEvents();
    EXPECT_EQ(title->text(), "One");
}

TEST_F(InspectorTest, DeletingAPanelNeedsTwoAndAConfirmation)
{
    edit({panel("One")});
    // With a single panel, deleting is disabled. window.reset() drops that inspector before the
    // second edit() shows a new one.
    EXPECT_FALSE(push("deletePanel")->isEnabled());
    window.reset();

    edit({panel("One"), panel("Two")});
    ASSERT_TRUE(push("deletePanel")->isEnabled());
    push("deletePanel")->click();
    QDialog* dialog = openDialog("deletePanelDialog");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "Delete Panel?");
    dialog->findChild<QPushButton*>("deleteCancelButton")->click();
    QApplication::processEvents();
    // Cancel leaves both panels in place.
    EXPECT_EQ(store->state().panels.size(), 2);

    push("deletePanel")->click();
    openDialog("deletePanelDialog")->findChild<QPushButton*>("deleteConfirmButton")->click();
    QApplication::processEvents();
    // Confirm removes "One", the panel selected at that point, and leaves "Two".
    EXPECT_EQ(titles(store->state().panels), QStringList{"Two"});
}

TEST_F(InspectorTest, AccentAndFillColoursAreStoredAsSixLowerCaseDigits)
{
    edit({panel("One", {button("A"), button("B", 100)})});
    find<QToolButton>("accentSwatch")->click();
    auto* accent = static_cast<ColorPickerDialog*>(openDialog("colorPickerDialog"));
    ASSERT_TRUE(accent);
    EXPECT_EQ(accent->windowTitle(), "Pick a color");
    // The alpha of 0x40 is dropped: the stored value keeps only red, green and blue, as six
    // lower-case hex digits.
    accent->setCurrentColor(QColor::fromRgb(0xAB, 0xCD, 0xEF, 0x40));
    accent->select();
    QApplication::processEvents();
    EXPECT_EQ(store->state().panels[0].accentHex(), "#abcdef");

    // One undo step per gesture, written to every selected button.
    select({0, 1});
    const int before = undoSteps();
    inspector->findChild<QPushButton*>("fillSwatch")->click();
    auto* fill = inspector->propertyControls()->colorDialog();
    ASSERT_TRUE(fill);
    // Two colour changes within one opening of the dialog, followed by Select, make a single undo
    // step. The last colour is written to both selected buttons.
    fill->setCurrentColor(QColor(0x12, 0x34, 0x56, 0x80));
    fill->setCurrentColor(QColor(0x12, 0x34, 0x57));
    fill->select();
    QApplication::processEvents();
    EXPECT_EQ(undoSteps(), before + 1);
    EXPECT_EQ(working(0).colorHex(), "#123457");
    EXPECT_EQ(working(1).colorHex(), "#123457");
    store->undo();
    // Undo brings back the absent fill, not an explicit default colour.
    EXPECT_EQ(working(0).colorHex(), std::nullopt);
    EXPECT_EQ(working(1).colorHex(), std::nullopt);

    // Select without a change writes the shown colour and records nothing; Cancel after a change
    // writes nothing but keeps its step.
    const int steps = undoSteps();
    // The dialog opens on the default fill, the colour a PanelButton without one reports. Select
    // then writes that colour as hex but records no step.
    inspector->findChild<QPushButton*>("fillSwatch")->click();
    inspector->propertyControls()->colorDialog()->select();
    QApplication::processEvents();
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(working(0).colorHex(),
              ColorPickerDialog::colorString(PanelButton(std::nullopt, "x", {}, 0, 0, 1, 1).color()));
    // Cancel after a change adds one step, yet red never reaches the button.
    inspector->findChild<QPushButton*>("fillSwatch")->click();
    inspector->propertyControls()->colorDialog()->setCurrentColor(Qt::red);
    inspector->propertyControls()->colorDialog()->cancel();
    QApplication::processEvents();
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_NE(working(0).colorHex(), "#ff0000");
}

TEST_F(InspectorTest, TheBannerReplacesTheTextEditorForSeveralButtons)
{
    edit({panel("One", {button("A"), button("B", 100), button("C", 200)})});
    // "0/3" reads as selected over total. With nothing selected, the property controls are hidden
    // and the text fields are shown but disabled.
    EXPECT_EQ(find<QLabel>("buttonCount")->text(), "0/3");
    EXPECT_FALSE(shown("buttonPropertyControls"));
    EXPECT_TRUE(shown("buttonTextFields"));
    EXPECT_FALSE(field("labelField")->isEnabled());
    EXPECT_FALSE(shown("insertVariableButton"));
    EXPECT_FALSE(push("duplicateButton")->isEnabled());

    // With three selected, the banner takes the place of the text fields, while the colour and
    // size controls show and Match Both is enabled.
    select({0, 1, 2});
    EXPECT_EQ(find<QLabel>("buttonCount")->text(), "3/3");
    EXPECT_TRUE(shown("multiselectBanner"));
    EXPECT_FALSE(shown("buttonTextFields"));
    EXPECT_TRUE(shown("buttonPropertyControls"));
    EXPECT_EQ(find<QLabel>("multiselectBannerText")->text(),
              "3 buttons selected — label, output and action editing unavailable. Use colour and size "
              "controls below.");
    EXPECT_TRUE(push("matchBoth")->isEnabled());
    // The save-to-slot row stays hidden while three buttons are selected.
    EXPECT_FALSE(shown("saveToSlotRow"));

    // Copying three buttons shows the clipboard count and enables Paste.
    push("copyButtons")->click();
    QApplication::processEvents();
    EXPECT_EQ(find<QLabel>("clipboardCount")->text(), "Clipboard: 3 buttons");
    EXPECT_TRUE(push("pasteButtons")->isEnabled());
}

TEST_F(InspectorTest, TheLabelIsStoredOnceWhenTheFieldIsLeft)
{
    edit({panel("One", {button("A"), button("B", 100)})});
    select({0});
    IsolatedButtonTextField* label = field("labelField");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "A");
    // The field's id is "label_" followed by the selected button's id.
    EXPECT_EQ(label->itemId(), "label_" + id(0));
    const int before = undoSteps();

    // Entering and leaving the field without typing records no step.
    focus(label->editor());
    leave(label);
    EXPECT_EQ(undoSteps(), before);

    focus(label->editor());
    typeText(label->editor(), "1");
    // Typing alone leaves the store unchanged: the text waits in the field.
    EXPECT_EQ(working(0).label(), "A");
    // A press on another button's place takes the focus first, so the text lands on this button.
    QWidget* outside = find("buttonCount");
    // A press at (2, 2) inside the button-count label takes the focus away. That stores "A1" as
    // one step, and undo and redo move between "A" and "A1".
    clickAt(outside, QPointF(2, 2));
    EXPECT_EQ(working(0).label(), "A1");
    EXPECT_EQ(undoSteps(), before + 1);
    store->undo();
    EXPECT_EQ(working(0).label(), "A");
    store->redo();
    EXPECT_EQ(working(0).label(), "A1");

    // Selecting B refills the same field with B's label and an id built from B's id.
    select({1});
    EXPECT_EQ(field("labelField")->text(), "B");
    EXPECT_EQ(field("labelField")->itemId(), "label_" + id(1));
}

TEST_F(InspectorTest, SwitchingToALinkAndTypingItWritesTheTokenWithoutFurtherSteps)
{
    edit({panel("One", {button("A")})});
    select({0});
    ButtonTextFields* fields = inspector->textFields();
    const int before = undoSteps();
    // Switching to a link writes an empty url token as one step.
    fields->changeActionType(ButtonActionType::openLink);
    EXPECT_EQ(working(0).output(), "{{url:}}");
    EXPECT_EQ(undoSteps(), before + 1);
    auto* url = find<QLineEdit>("urlField");
    EXPECT_EQ(url->text(), "");
    focus(url);
    // Each keystroke rewrites the token, trailing space included, and adds no step: the count
    // stays at before + 1.
    typeText(url, "ex.org ");
    EXPECT_EQ(working(0).output(), "{{url:ex.org }}");
    EXPECT_EQ(undoSteps(), before + 1);

    // Going back to text clears the output and records a second step.
    fields->changeActionType(ButtonActionType::text);
    EXPECT_EQ(working(0).output(), "");
    EXPECT_EQ(undoSteps(), before + 2);

    // Inject Image changes nothing until a file is picked, and is forgotten with the button.
    fields->changeActionType(ButtonActionType::injectImage);
    EXPECT_EQ(fields->shownKind(), ButtonActionType::injectImage);
    EXPECT_EQ(undoSteps(), before + 2);
    // The fake file dialog returns this path on its next request. The choose button then writes
    // both the image token and the image path.
    dialogs.nextPath = QStringLiteral("/tmp/pic.png");
    push("injectChooseButton")->click();
    EXPECT_EQ(working(0).output(), "{{image:/tmp/pic.png}}");
    EXPECT_EQ(working(0).imagePath(), "/tmp/pic.png");
    EXPECT_EQ(dialogs.requests.last().title, "Choose Image to Inject");
}

// The label picture and the Inject Image thumbnail of a large photo are decoded on the image
// cache's workers: the inspector shows both squares pale before any decode, and the picture fills
// them in when it arrives.
TEST_F(InspectorTest, ALargePictureFillsInAfterTheInspectorShowsIt)
{
    const QString path = support.supportFolder() + QStringLiteral("/large.png");
    // The picture is blue, so its centre can be checked once it is decoded.
    ASSERT_TRUE(writeLargePicture(path, Qt::blue));
    // Decodes are held until release() below, so the first look sees only pending squares. The
    // decode count is read before edit() so it can be compared with the count afterwards.
    HeldImageWorkers held;
    const int decodes = ImageCache::instance().decodeCount();
    edit({panel("One", {PanelButton(std::nullopt, QStringLiteral("A"),
                                    QStringLiteral("{{image:") + path + QStringLiteral("}}"), 20, 20, 60, 30,
                                    path)})});
    select({0});
    // Each thumbnail's object name, and the side in pixels its decoded picture should have.
    const struct Square
    {
        const char* name;
        int side;
    } squares[] = {{"labelThumbnail", 48}, {"injectThumbnail", 64}};
    for (const Square& square : squares) {
        SCOPED_TRACE(square.name);
        auto* label = find<QLabel>(square.name);
        EXPECT_TRUE(shown(square.name));
        // While pending, the label shows a placeholder whose centre has the theme's pending
        // colour.
        EXPECT_TRUE(isThumbnailPending(label));
        const QImage pending = label->pixmap().toImage();
        EXPECT_EQ(pending.pixelColor(pending.width() / 2, pending.height() / 2).rgb(),
                  themeColor(ColorRole::thumbnailPending).rgb());
    }
    // No decode has completed while the workers are held.
    EXPECT_EQ(ImageCache::instance().decodeCount(), decodes);

    held.release();
    for (const Square& square : squares) {
        SCOPED_TRACE(square.name);
        auto* label = find<QLabel>(square.name);
        // waitUntil polls, because the decoded picture arrives from the workers rather than at
        // once.
        EXPECT_TRUE(waitUntil([&] { return !isThumbnailPending(label); }));
        const QImage shownImage = label->pixmap().toImage();
        EXPECT_EQ(shownImage.width(), square.side);
        EXPECT_EQ(shownImage.pixelColor(square.side / 2, square.side / 2).rgb(), QColor(Qt::blue).rgb());
    }
    // A refresh of the inspector takes the pictures from the cache: no new decode, no pale square.
    const int decoded = ImageCache::instance().decodeCount();
    // Changing only the label makes the inspector refresh. copyWith keeps every other property,
    // the image path included.
    store->updateButton(id(0), working(0).copyWith({.label = QStringLiteral("B")}));
    QCoreApplication::processEvents();
    for (const Square& square : squares) {
        EXPECT_FALSE(isThumbnailPending(find<QLabel>(square.name))) << square.name;
    }
    // The decode count is unchanged: both pictures came from the cache.
    EXPECT_EQ(ImageCache::instance().decodeCount(), decoded);
}

TEST_F(InspectorTest, APickedVariableIsAppendedToTheOutput)
{
    QList<PanelButton> buttons = {button("A")};
    buttons[0] = buttons[0].copyWith({.output = QStringLiteral("Hello world")});
    edit({panel("One", buttons)});
    select({0});
    IsolatedButtonTextField* output = field("outputField");
    ASSERT_TRUE(output);
    focus(output->editor());
    // The cursor is put after "Hello" and left there. Leaving the field stores nothing, because
    // its text did not change.
    output->setCursorPosition(5);
    leave(output);
    const int before = undoSteps();

    push("insertVariableButton")->click();
    QDialog* picker = openDialog("variablesPickerDialog");
    ASSERT_TRUE(picker);
    // Rows carry their variable's name in a "variable" property. The lambda returns the date row,
    // or nullptr if there is none.
    auto* dateRow = [&]() -> VariableRow* {
        for (auto* row : picker->findChildren<VariableRow*>()) {
            if (row->property("variable").toString() == "date") {
                return row;
            }
        }
        return nullptr;
    }();
    ASSERT_TRUE(dateRow);
    // Toggling opens the row so that its example rows can be clicked.
    dateRow->toggle();
    QApplication::processEvents();
    QWidget* example = nullptr;
    // If several example rows matched, the last one would be kept.
    for (QWidget* w : dateRow->findChildren<QWidget*>("exampleRow")) {
        if (w->property("example").toString() == "{{date:yyyy-MM-dd}}") {
            example = w;
        }
    }
    ASSERT_TRUE(example);
    // Clicking the example picks it: the picker closes and the token is added to the output in one
    // step.
    clickAt(example, QPointF(5, 5));
    QApplication::processEvents();
    EXPECT_FALSE(openDialog("variablesPickerDialog"));
    // Appended after the stored text, wherever the cursor was left.
    EXPECT_EQ(working(0).output(), "Hello world{{date:yyyy-MM-dd}}");
    EXPECT_EQ(undoSteps(), before + 1);
    EXPECT_EQ(output->text(), "Hello world{{date:yyyy-MM-dd}}");

    // Done closes without a pick.
    push("insertVariableButton")->click();
    openDialog("variablesPickerDialog")->findChild<QPushButton*>("variablesDoneButton")->click();
    QApplication::processEvents();
    // Done closes the picker with no pick and no step.
    EXPECT_EQ(undoSteps(), before + 1);
}

TEST_F(InspectorTest, TypedFontSizesAreFiniteAndInRange)
{
    edit({panel("One", {button("A")})});
    select({0});
    ButtonPropertyControls* look = inspector->propertyControls();
    struct Case
    {
        const char* typed;
        std::optional<double> stored;
    };
    // The typed text, and the size it should store or nullopt where it must be rejected. "60" is
    // brought down to 48 and "2" up to 6, " 7 " is trimmed, and "1e400" is beyond the range of a
    // double. The cases run in order on one button, so a rejected entry is compared with what the
    // entry before it left: for example, the 6 left by "2" when the empty text comes.
    const Case cases[] = {
        {"60", 48},
        {" 7 ", 7},
        {"word", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"1e400", std::nullopt},
        {"2", 6},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        // value_or(14) gives a number to compare even when no size is stored.
        const double before = working(0).fontSize().value_or(14);
        const int steps = undoSteps();
        look->commitFontSize(c.typed);
        // A value equals itself unless it is NaN, so this stops the loop if a NaN was stored.
        ASSERT_TRUE(working(0).fontSize().value_or(14) == working(0).fontSize().value_or(14)) << c.typed;
        EXPECT_TRUE(std::isfinite(working(0).fontSize().value_or(14))) << c.typed;
        if (c.stored) {
            EXPECT_EQ(working(0).fontSize(), *c.stored) << c.typed;
            EXPECT_EQ(undoSteps(), steps + 1) << c.typed;
        } else {
            EXPECT_EQ(working(0).fontSize().value_or(14), before) << c.typed;
            EXPECT_EQ(undoSteps(), steps) << c.typed;
        }
    }
    // From 7, the increase button gives 9, a step of 2.
    look->commitFontSize("7");
    push("increaseFontSize")->click();
    EXPECT_EQ(working(0).fontSize(), 9);
}

TEST_F(InspectorTest, FillingTheControlsNeverWrites)
{
    QList<PanelButton> buttons = {button("A"), button("B", 100)};
    // The two buttons have different stored colours, sizes and radii, so filling the controls from
    // one, from the other or from both would show up if it wrote anything.
    buttons[0] =
        buttons[0].copyWith({.colorHex = QStringLiteral("#101010"), .fontSize = 30, .cornerRadius = 13});
    buttons[1] =
        buttons[1].copyWith({.textColorHex = QStringLiteral("#ABCDEF"), .fontSize = 60.5, .cornerRadius = 3});
    edit({panel("One", buttons)});
    const QList<PanelButton> before = store->state().workingButtons;
    const int writes = static_cast<int>(writer.writes.size());
    // Three rounds of single, single, double and empty selection fill and clear the controls again
    // and again.
    for (int i = 0; i < 3; ++i) {
        select({0});
        select({1});
        select({0, 1});
        store->clearSelection();
        QApplication::processEvents();
    }
    // Nothing changed, nothing was recorded and nothing was written.
    EXPECT_EQ(store->state().workingButtons, before);
    EXPECT_EQ(undoSteps(), 0);
    EXPECT_EQ(writer.writes.size(), writes);

    select({1});
    // A stored size of 60.5 shows as "60". The text swatch shows the stored hex as written, upper
    // case included, and Auto is unticked because a text colour is stored.
    EXPECT_EQ(inspector->findChild<QPushButton*>("fontSizeBox")->text(), "60");
    EXPECT_FALSE(inspector->findChild<QCheckBox*>("autoTextColor")->isChecked());
    EXPECT_EQ(inspector->findChild<QPushButton*>("textSwatch")->text(), "#ABCDEF");
}

TEST_F(InspectorTest, AutoKeepsThePresentTextColourWhenUnticked)
{
    QList<PanelButton> buttons = {button("A")};
    buttons[0] = buttons[0].copyWith({.colorHex = QStringLiteral("#202020")});
    edit({panel("One", buttons)});
    select({0});
    auto* autoBox = inspector->findChild<QCheckBox*>("autoTextColor");
    // Auto is ticked while no text colour is stored.
    ASSERT_TRUE(autoBox->isChecked());
    autoBox->click();
    // Unticking stores the colour Auto was showing for the dark fill #202020, which is white.
    EXPECT_EQ(working(0).textColorHex(), "#ffffff");
    autoBox->click();
    // Ticking again removes the stored colour. Each click was one step, so the count is 2.
    EXPECT_EQ(working(0).textColorHex(), std::nullopt);
    EXPECT_EQ(undoSteps(), 2);
}

TEST_F(InspectorTest, CustomSlotsDrawClampedAndResizeToTheStoredSize)
{
    edit({panel("One", {button("A"), button("B", 100)})});
    // Slot 2 now holds 200 × 100.
    manager.saveCustomSize(2, 200, 100);
    QApplication::processEvents();
    select({0});
    QList<QPushButton*> tiles = inspector->findChildren<QPushButton*>("customSizeTile");
    // There is one tile per slot, three in all, and the first is disabled.
    ASSERT_EQ(tiles.size(), 3);
    EXPECT_FALSE(tiles[0]->isEnabled());
    // The tile is drawn at 120 × 60, the same 2:1 shape as the 200 × 100 it holds. A click applies
    // the full stored size.
    EXPECT_EQ(tiles[1]->property("tileSize").toSizeF(), QSizeF(120, 60));
    ASSERT_TRUE(tiles[1]->isEnabled());
    tiles[1]->click();
    EXPECT_EQ(working(0).width(), 200);
    EXPECT_EQ(working(0).height(), 100);

    EXPECT_TRUE(shown("saveToSlotRow"));
    // The row offers the selected button's present size, now 200 × 100.
    EXPECT_EQ(find<QLabel>("saveToSlotLabel")->text(), "Save 200×100 to:");
    push("saveToSlot3")->click();
    QApplication::processEvents();
    EXPECT_EQ(manager.state().customSizes.value(3), (CustomSize{100, 200}));
}

// Every shown control lies inside the inspector's width, so none is cut or out of reach.
void expectEverythingWithin(const InspectorWindow* inspector, int width)
{
    EXPECT_EQ(inspector->width(), width);
    // The minimum size hint is checked too, so a layout could not demand more than this width.
    EXPECT_LE(inspector->minimumSizeHint().width(), width);
    const QWidget* content = inspector->findChild<QWidget*>(QStringLiteral("inspectorContent"));
    ASSERT_TRUE(content);
    EXPECT_LE(content->width(), width);
    for (const QWidget* w : content->findChildren<QWidget*>()) {
        // Hidden widgets are skipped, since they take no room.
        if (!w->isVisibleTo(inspector)) {
            continue;
        }
        const QRect box(w->mapTo(inspector, QPoint(0, 0)), w->size());
        EXPECT_GE(box.left(), 0) << w->objectName().toStdString();
        EXPECT_LE(box.right(), width - 1)
            << w->objectName().toStdString() << " " << w->metaObject()->className();
    }
}

TEST_F(InspectorTest, ALongLabelNeverWidensTheInspector)
{
    // The narrowest the side panel gets, and its usual width.
    for (const int width : {320, 380}) {
        for (const int length : {40, 1200}) {
            SCOPED_TRACE(testing::Message() << width << " px, " << length << " characters");
            const QString label = QString(length, QLatin1Char('W'));
            // Each round calls edit() anew, so the store and the inspector start fresh.
            edit({panel("One", {button(label), button("B", 100)})});
            // Zero margins make the inspector as wide as the window, which the width check in
            // expectEverythingWithin needs.
            window->layout()->setContentsMargins(0, 0, 0, 0);
            window->resize(width, 900);
            QApplication::processEvents();
            // The long-labelled button is the reference of a two-button selection: the badge shows it.
            select({0, 1});
            // Writing the button back unchanged makes it the last edited one, which is the
            // reference a match uses.
            store->updateButton(id(0), working(0));
            QApplication::processEvents();
            ASSERT_TRUE(shown("matchBadge"));
            // The badge text ends in a horizontal ellipsis (U+2026): the long label is elided
            // instead of widening the inspector.
            EXPECT_TRUE(find<QLabel>("matchBadge")->text().endsWith(QChar(0x2026)));
            expectEverythingWithin(inspector, width);

            // One selected button: its label in the text editor, and the Text | Image switch.
            select({0});
            expectEverythingWithin(inspector, width);
        }
    }
}

// The Text | Image switch moves its fill to the chosen half over 120 ms instead of jumping.
TEST_F(InspectorTest, TheLabelSwitchFillMovesOverTime)
{
    edit({panel("One", {button("A")})});
    select({0});
    QPushButton* text = push("labelTextHalf");
    QPushButton* image = push("labelImageHalf");
    // Samples the middle column, 3 pixels below the top of a half.
    const auto fillOf = [](QPushButton* half) {
        return half->grab().toImage().pixelColor(half->width() / 2, 3);
    };
    const QColor chosen = fillOf(text);
    const QColor plain = fillOf(image);
    ASSERT_NE(chosen, plain);

    // Animation time moves only through advanceBy, so the checks land at fixed points. At 0
    // nothing has moved, at 60 of the 120 ms both halves are in between, and at 120 they have
    // swapped.
    test::ManualAnimationDriver animations;
    image->click();
    animations.advanceBy(0);
    EXPECT_EQ(fillOf(image), plain);
    animations.advanceBy(60);
    EXPECT_NE(fillOf(image), plain);
    EXPECT_NE(fillOf(image), chosen);
    EXPECT_NE(fillOf(text), chosen);
    animations.advanceBy(60);
    EXPECT_EQ(fillOf(image), chosen);
    EXPECT_EQ(fillOf(text), plain);
    EXPECT_TRUE(image->isChecked());
}

// The swatches keep their own sizes inside the section's button style: the accent a whole circle,
// the fill and text colours boxes filled to their edges.
TEST_F(InspectorTest, SwatchesAreDrawnAtTheirSizes)
{
    QList<PanelButton> buttons = {button("A")};
    buttons[0] = buttons[0].copyWith(
        {.colorHex = QStringLiteral("#336699"), .textColorHex = QStringLiteral("#ffcc00")});
    edit({PanelDefinition(std::nullopt, "One", QStringLiteral("#cc3333"), buttons)});
    select({0});
    struct Case
    {
        const char* name;
        QSize size;
        QRgb colour;
        bool round;
    };
    // The expected size, opaque ARGB colour and shape of each swatch. The accent is a 22 × 22
    // circle in the panel's accent, and the fill and text swatches are 100 × 32 boxes in the
    // button's colours.
    const Case cases[] = {
        {"accentSwatch", {22, 22}, 0xffcc3333, true},
        {"fillSwatch", {100, 32}, 0xff336699, false},
        {"textSwatch", {100, 32}, 0xffffcc00, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* swatch = find(c.name);
        ASSERT_TRUE(swatch);
        EXPECT_EQ(swatch->size(), c.size);
        const QImage image = swatch->grab().toImage();
        ASSERT_EQ(image.size(), c.size);
        const int w = c.size.width();
        const int h = c.size.height();
        // Its colour reaches near every edge (left and right of the written digits in a box).
        for (const QPoint p :
             {QPoint(w / 2, 2), QPoint(w / 2, h - 3), QPoint(2, h / 2), QPoint(w - 3, h / 2)}) {
            EXPECT_EQ(image.pixel(p), c.colour) << p.x() << "," << p.y();
        }
        if (c.round) {
            // A circle leaves its corners empty.
            for (const QPoint p : {QPoint(1, 1), QPoint(w - 2, 1), QPoint(1, h - 2), QPoint(w - 2, h - 2)}) {
                EXPECT_NE(image.pixel(p), c.colour) << p.x() << "," << p.y();
            }
        }
    }
}

// A size match's outcome shows in its own green, deeper than the ordinary bars' green.
TEST_F(InspectorTest, MatchResultsShowInTheirOwnGreen)
{
    edit({panel("One", {button("A"), button("B", 100, 20, 80, 40)})});
    select({0, 1});
    // Writing A back unchanged makes it the reference, so Match Width has a width to copy.
    store->updateButton(id(0), working(0));
    QApplication::processEvents();
    push("matchWidth")->click();
    // One success notice results. A separate NoticeBar shows it so that its colour can be sampled.
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].kind, NoticeKind::success);
    NoticeBar bar(window.get());
    bar.showNotice(notices[0]);
    QApplication::processEvents();
    const QImage image = bar.grab().toImage();
    // The pixel at x = 8, halfway down the bar, is expected to be this opaque green.
    EXPECT_EQ(image.pixel(8, image.height() / 2), 0xff388e3c);
}

// Each size button reaches its own operation of the store: a preset gives every selected button its
// size, a match gives the other buttons the reference's width, height or both.
TEST_F(InspectorTest, EachSizeButtonResizesTheSelection)
{
    edit({panel("One", {button("A"), button("B", 100, 20, 80, 40)})});
    select({0, 1});
    // A, 60 x 30, is the reference.
    store->updateButton(id(0), working(0));
    QApplication::processEvents();
    struct Case
    {
        const char* name;
        QSizeF a;
        QSizeF b;
    };
    // A preset gives both buttons a fixed size. A match gives both the reference A's width, height
    // or both, so A stays 60 × 30 while B, at 80 × 40, becomes 60 × 40, 80 × 30 or 60 × 30.
    const Case cases[] = {
        {"resizeSmallTile", {40, 20}, {40, 20}}, {"resizeMediumTile", {60, 20}, {60, 20}},
        {"resizeLargeTile", {80, 20}, {80, 20}}, {"matchWidth", {60, 30}, {60, 40}},
        {"matchHeight", {60, 30}, {80, 30}},     {"matchBoth", {60, 30}, {60, 30}},
    };
    // Reads the working frame size of the button at that index.
    const auto size = [this](int index) {
        return QSizeF(working(index).width(), working(index).height());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPushButton* sizeButton = push(c.name);
        ASSERT_TRUE(sizeButton);
        ASSERT_TRUE(sizeButton->isEnabled());
        sizeButton->click();
        EXPECT_EQ(size(0), c.a);
        EXPECT_EQ(size(1), c.b);
        // Each case is undone. The ASSERT stops the table if B did not go back to 80 × 40, since
        // every later case starts from that size.
        store->undo();
        QApplication::processEvents();
        ASSERT_EQ(size(1), QSizeF(80, 40));
    }
}

// Below two selected buttons the match buttons are disabled, and a click that reaches one all the
// same (a signal sent by hand) changes nothing and shows nothing: with none selected the store
// would answer with a warning, with one it would resize it to the reference.
TEST_F(InspectorTest, DisabledMatchButtonsDoNothing)
{
    edit({panel("One", {button("A"), button("B", 100, 20, 80, 40)})});
    // B is the last edited button, the reference a match takes when it is selected.
    store->updateButton(id(1), working(1));
    QApplication::processEvents();
    const QList<PanelButton> before = store->state().workingButtons;
    const int steps = undoSteps();
    // Runs first with nothing selected, then with A alone.
    for (const bool oneSelected : {false, true}) {
        if (oneSelected) {
            select({0});
        } else {
            store->clearSelection();
            QApplication::processEvents();
        }
        for (const char* name : {"matchWidth", "matchHeight", "matchBoth"}) {
            SCOPED_TRACE(std::string(name) + (oneSelected ? " with one selected" : " with none selected"));
            QPushButton* match = push(name);
            ASSERT_TRUE(match);
            EXPECT_FALSE(match->isEnabled());
            // Emitting clicked by hand goes past the disabled state, the way a stray signal would.
            Q_EMIT match->clicked();
            QApplication::processEvents();
            EXPECT_TRUE(notices.isEmpty());
            EXPECT_EQ(store->state().workingButtons, before);
            EXPECT_EQ(undoSteps(), steps);
        }
    }
}

// With nothing selected no output kind can be chosen, the shown one ("Text") included.
TEST_F(InspectorTest, OutputKindsAreEnabledOnlyForASelectedButton)
{
    edit({panel("One", {button("A")})});
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected);
        if (selected) {
            select({0});
        }
        const QList<QPushButton*> kinds = inspector->textFields()->findChildren<QPushButton*>(
            QRegularExpression(QStringLiteral("^kind\\d$")));
        ASSERT_EQ(kinds.size(), 4);
        for (const QPushButton* kind : kinds) {
            // Each kind is enabled only once a button is selected.
            EXPECT_EQ(kind->isEnabled(), selected) << kind->text().toStdString();
        }
    }
}

// The grey hint under the match buttons is as tall as its wrapped lines and ends above the section
// that follows, at the narrowest width of the side panel and at its usual one.
TEST_F(InspectorTest, TheMatchHintFitsItsLinesAboveTheNextSection)
{
    for (const int width : {320, 380}) {
        // The hint is checked both before and after a reference is set.
        for (const bool reference : {false, true}) {
            SCOPED_TRACE(testing::Message() << width << " px, reference " << reference);
            edit({panel("One", {button("A"), button("B", 100)})});
            window->layout()->setContentsMargins(0, 0, 0, 0);
            window->resize(width, 900);
            select({0, 1});
            if (reference) {
                store->updateButton(id(0), working(0));
            }
            QApplication::processEvents();
            auto* hint = find<QLabel>("matchHint");
            ASSERT_TRUE(hint->isVisibleTo(inspector));
            // The hint is at least as tall as heightForWidth at its own width, so none of its
            // wrapped lines is cut.
            EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()));
            const QRect hintBox(hint->mapTo(inspector, QPoint(0, 0)), hint->size());
            const QWidget* box = hint->parentWidget();
            // Its bottom stays inside its parent box.
            EXPECT_LE(hint->geometry().bottom(), box->height() - 1);
            const QWidget* below = find("propertiesSection");
            // It ends above the top of the properties section, both measured in inspector
            // coordinates.
            EXPECT_LT(hintBox.bottom(), below->mapTo(inspector, QPoint(0, 0)).y());
        }
    }
}

// The row that saves a button's size to a slot shows its whole text beside its three chips.
TEST_F(InspectorTest, TheSaveToSlotRowShowsItsWholeText)
{
    for (const int width : {320, 380}) {
        SCOPED_TRACE(testing::Message() << width << " px");
        // A single 120 × 60 button, so the row reads "Save 120×60 to:".
        edit({panel("One", {button("A", 20, 20, 120, 60)})});
        window->layout()->setContentsMargins(0, 0, 0, 0);
        window->resize(width, 900);
        select({0});
        auto* text = find<QLabel>("saveToSlotLabel");
        ASSERT_TRUE(text->isVisibleTo(inspector));
        EXPECT_EQ(text->text(), "Save 120×60 to:");
        // The label is at least as wide as its size hint, so its text is not cut.
        EXPECT_GE(text->width(), text->sizeHint().width());
        QRect previous = text->geometry();
        // Each chip starts to the right of the widget before it and ends inside the row's parent.
        for (const char* name : {"saveToSlot1", "saveToSlot2", "saveToSlot3"}) {
            const QRect chip = push(name)->geometry();
            EXPECT_GT(chip.left(), previous.right()) << name;
            EXPECT_LE(chip.right(), text->parentWidget()->width() - 1) << name;
            previous = chip;
        }
    }
}

// The panel's title field spans its section's box, inside the box's margins.
TEST_F(InspectorTest, TheTitleFieldIsAsWideAsItsSection)
{
    for (const int width : {320, 380}) {
        SCOPED_TRACE(testing::Message() << width << " px");
        edit({panel("One")});
        window->layout()->setContentsMargins(0, 0, 0, 0);
        window->resize(width, 900);
        QApplication::processEvents();
        auto* title = find<QLineEdit>("panelTitleField");
        // The field sits in a widget inside the section box, and mapping it into the box measures
        // its margins.
        const QWidget* box = title->parentWidget()->parentWidget();
        ASSERT_EQ(box->objectName(), "macSectionBox");
        const QRect field(title->mapTo(box, QPoint(0, 0)), title->size());
        // Left at 12 and right at width - 13: since QRect::right() is width - 1, this leaves 12
        // pixels free on each side.
        EXPECT_EQ(field.left(), 12);
        EXPECT_EQ(field.right(), box->width() - 13);
    }
}
