/*
 * Drives CanvasMenu over a PanelCanvas and a store holding one panel of four buttons, with notices
 * and edit requests recorded through the menu's collaborator callbacks. Each test opens the menu
 * on a button id or on empty canvas and triggers entries by object name. It then lets queued work
 * run and checks the live buttons, the saved panels, the store state and the recorded notices.
 * Entries are found by object name, while the shown text is checked only where labels are the
 * point.
 */
#include "ui/widgets/canvas_menu.h"

#include "l10n/localization_scope.h"
#include "models/quick_edit_choices.h"
#include "platform/fake/recording_window_backend.h"
#include "platform/window_mode_manager.h"
#include "services/image_cache.h"
#include "services/output_service.h"
#include "stores/settings_manager.h"
#include "ui/dialogs/custom_color_dialog.h"
#include "ui/widgets/panel_canvas.h"

#include "unit/panels_store_fixture.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace qb;
using namespace qb::test;

namespace {

// A canvas over a panel of four buttons with the menu on it; notices, dialogs and the colour
// picker are recorded instead of shown.
class CanvasMenuTest : public PanelsStoreTest
{
protected:
    // The recording backend is installed as the fixture is built, so window calls made by the
    // canvas, menu or dialogs are recorded rather than shown.
    CanvasMenuTest() : windows(RecordingWindowBackend::install()), manager(nullptr)
    {
        // The mode manager is shared, so it is reset on the way in and out to keep one test's edit
        // mode from leaking into the next; the English locale makes labels and notices match the
        // literal strings below.
        WindowModeManager::reset();
        LocalizationScope::instance().setLocale(AppLocale{"en", {}, {}});
    }
    ~CanvasMenuTest() override
    {
        // Teardown runs in reverse order of dependency: the menu holds the canvas pointer, and
        // both refer to the store.
        menu.reset();
        canvas.reset();
        store.reset();
        LocalizationScope::instance().setLocale(std::nullopt);
        WindowModeManager::reset();
    }

    void openCanvas(
        bool editing,
        std::optional<std::function<QFuture<std::optional<QColor>>(const QColor&)>> picker = std::nullopt)
    {
        // The menu is dropped before the canvas it points at, since both are rebuilt below on a
        // freshly opened store.
        menu.reset();
        canvas.reset();
        // Buttons a (20, 20) and b (100, 20) sit on the top row and c (20, 300) and d (200, 300)
        // on the lower one, all 60 × 30; only a starts with a colour, #a1b2c3.
        openWith(
            {panel(QStringLiteral("P"), {PanelButton(QStringLiteral("a"), "A", "a", 20, 20, 60, 30,
                                                     std::nullopt, QStringLiteral("#a1b2c3")),
                                         PanelButton(QStringLiteral("b"), "B", "b", 100, 20, 60, 30),
                                         PanelButton(QStringLiteral("c"), "C", "c", 20, 300, 60, 30),
                                         PanelButton(QStringLiteral("d"), "D", "d", 200, 300, 60, 30)})});
        if (editing) {
            // Editing begins before the canvas and menu are built, so both see the edit state from
            // the start.
            store->beginEditing();
        }
        canvas = std::make_unique<PanelCanvas>(
            *store, manager,
            ButtonServices{.output = OutputService::instance(), .images = ImageCache::instance()});
        CanvasMenu::Collaborators c{
            .panels = *store, .windowModes = WindowModeManager::instance(), .canvas = canvas.get()};
        // Notices are kept in order, so tests can compare the whole list.
        c.toast = [this](const QString& text) {
            toasts.append(text);
        };
        c.editButton = [this](const QString& id) {
            edited.append(id);
            // The edit request completes at once, so nothing waits on a dialog.
            return readyFuture();
        };
        // Without a picker the default in Collaborators is kept, which the colour dialog test
        // relies on to get the real dialog.
        if (picker) {
            c.pickColor = *picker;
        }
        menu = std::make_unique<CanvasMenu>(std::move(c));
    }

    // The entries as shown: "-" for a divider, "(off)" after a disabled one, hidden ones left out.
    static QStringList describe(const QMenu* m)
    {
        QStringList entries;
        for (const QAction* action : m->actions()) {
            if (!action->isVisible()) {
                continue;
            }
            if (action->isSeparator()) {
                entries.append(QStringLiteral("-"));
            } else {
                entries.append(action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)")));
            }
        }
        return entries;
    }

    // Looks the entry up by object name in the given menu, or in the top-level one; a missing name
    // records a non-fatal failure and returns null.
    QAction* entry(const QString& name, QMenu* in = nullptr) const
    {
        QMenu* m = in ? in : menu->menu();
        for (QAction* action : m->actions()) {
            if (action->objectName() == name) {
                return action;
            }
        }
        ADD_FAILURE() << "no entry " << name.toStdString();
        return nullptr;
    }
    // Only entries that carry a submenu, such as menuColor and menuSize, give a usable result
    // here.
    QMenu* submenu(const QString& name) const { return entry(name)->menu(); }

    // Lets what the entry started run to its end.
    void settle() { QCoreApplication::processEvents(); }

    // Each call opens a fresh menu on the target, so the entry acts on the state as it is now.
    void choose(const QString& target, const QString& name)
    {
        menu->openMenu(target, QPointF(150, 150));
        entry(name)->trigger();
        settle();
    }

    const PanelButton* live(const QString& id) const
    {
        // The static keeps the copy alive after return, so the pointer stays valid; each call
        // overwrites it, and if ids repeat the last match wins.
        static std::optional<PanelButton> found;
        found.reset();
        for (const PanelButton& b : store->liveButtons()) {
            if (b.id() == id) {
                found = b;
            }
        }
        return found ? &*found : nullptr;
    }

    // Shared with the backend installed above, so it records window activity for the test's whole
    // life.
    std::shared_ptr<WindowRecord> windows;
    SettingsManager manager;
    std::unique_ptr<PanelCanvas> canvas;
    std::unique_ptr<CanvasMenu> menu;
    QStringList toasts;
    QStringList edited;
};

// Each case reopens the canvas. A copy of b fills the clipboard, enabling Paste, and a quick
// colour change on c leaves an undo step, enabling Undo; edit mode drops Move from the button
// list.
TEST_F(CanvasMenuTest, EntriesAndTheirEnablingFollowTheStateAndTheTarget)
{
    const QStringList onButton = {"Edit Text…", "-", "Color",     "Size",
                                  "Move",       "-", "Duplicate", "Copy Button"};
    const struct Case
    {
        const char* name;
        bool editing;
        bool copied;
        bool edited;
        std::optional<QString> target;
        QStringList expected;
    } cases[] = {
        {"empty canvas, nothing to paste or undo",
         false,
         false,
         false,
         std::nullopt,
         {"Add New Button", "-", "Paste Button (off)", "Undo (off)"}},
        {"empty canvas after a copy and a quick edit",
         false,
         true,
         true,
         std::nullopt,
         {"Add New Button", "-", "Paste Button", "Undo"}},
        {"a button in view mode", false, false, false, QStringLiteral("a"),
         onButton + QStringList{"Paste Button (off)", "-", "Undo (off)", "-", "Delete"}},
        {"a button in view mode after a copy and a quick edit", false, true, true, QStringLiteral("a"),
         onButton + QStringList{"Paste Button", "-", "Undo", "-", "Delete"}},
        {"a button in edit mode has no Move",
         true,
         true,
         true,
         QStringLiteral("a"),
         {"Edit Text…", "-", "Color", "Size", "-", "Duplicate", "Copy Button", "Paste Button", "-", "Undo",
          "-", "Delete"}},
        {"edit mode without an undo step",
         true,
         false,
         false,
         QStringLiteral("b"),
         {"Edit Text…", "-", "Color", "Size", "-", "Duplicate", "Copy Button", "Paste Button (off)", "-",
          "Undo (off)", "-", "Delete"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openCanvas(c.editing);
        if (c.copied) {
            store->copyButtonsToClipboard({QStringLiteral("b")});
        }
        if (c.edited) {
            store->quickSetColor({QStringLiteral("c")}, QStringLiteral("#000000"));
        }
        // The visibility check below shows the menu is actually popped up, not only built.
        menu->openMenu(c.target, QPointF(10, 10));
        ASSERT_TRUE(menu->menu());
        EXPECT_EQ(describe(menu->menu()), c.expected);
        EXPECT_TRUE(menu->menu()->isVisible());
    }
}

// Each of the eight swatches is triggered on b in turn; its entry is named "color:" plus the hex,
// and that same upper-case string must reach both the live button and the saved panel.
TEST_F(CanvasMenuTest, TheEightColoursWriteTheirExactStrings)
{
    openCanvas(false);
    menu->openMenu(QStringLiteral("b"), QPointF(10, 10));
    EXPECT_EQ(
        describe(submenu(QStringLiteral("menuColor"))),
        (QStringList{"Blue", "Green", "Teal", "Orange", "Red", "Pink", "Purple", "Gray", "-", "Custom…"}));
    const QStringList strings = {"#3B82F6", "#10B981", "#14B8A6", "#F59E0B",
                                 "#EF4444", "#EC4899", "#8B5CF6", "#6B7280"};
    for (const QString& expected : strings) {
        SCOPED_TRACE(expected.toStdString());
        menu->openMenu(QStringLiteral("b"), QPointF(10, 10));
        entry(QStringLiteral("color:") + expected, submenu(QStringLiteral("menuColor")))->trigger();
        settle();
        EXPECT_EQ(live(QStringLiteral("b"))->colorHex(), expected);
        // Index 1 of the saved panel is b, the second button given to openWith.
        EXPECT_EQ(panelsOnDisk().first().buttons()[1].colorHex(), expected);
    }
    // Each colour was its own quick edit.
    EXPECT_EQ(store->state().quickEditUndoStack.size(), strings.size());
}

// Size entries are named "size:WxH" and set both dimensions; here d's 60 × 30 becomes 80 × 20.
TEST_F(CanvasMenuTest, SizesAreLabelledWithNameAndNumbersAndResizeTheTargets)
{
    openCanvas(false);
    menu->openMenu(QStringLiteral("d"), QPointF(10, 10));
    QMenu* sizes = submenu(QStringLiteral("menuSize"));
    EXPECT_EQ(describe(sizes), (QStringList{"Small (40 × 20)", "Medium (60 × 20)", "Large (80 × 20)"}));
    entry(QStringLiteral("size:80x20"), sizes)->trigger();
    settle();
    EXPECT_EQ(QSizeF(live(QStringLiteral("d"))->width(), live(QStringLiteral("d"))->height()),
              QSizeF(80, 20));
}

TEST_F(CanvasMenuTest, InEditModeTheSelectionIsTheTargetOnlyWhenTheButtonIsInIt)
{
    openCanvas(true);
    // The rectangle spans x 0 to 190 and y 0 to 400, taking a (20–80), b (100–160) and c (20–80)
    // but not d, which starts at x 200.
    store->selectButtonsInRect(QRectF(0, 0, 190, 400));
    ASSERT_EQ(store->state().selection.size(), 3);

    // d is outside the selection, so the colour applies to d alone and the selection collapses to
    // d.
    menu->openMenu(QStringLiteral("d"), QPointF(10, 10));
    entry(QStringLiteral("color:#EF4444"), submenu(QStringLiteral("menuColor")))->trigger();
    EXPECT_EQ(store->state().selection, QStringList{"d"});
    EXPECT_EQ(live(QStringLiteral("d"))->colorHex(), QStringLiteral("#EF4444"));
    EXPECT_EQ(live(QStringLiteral("b"))->colorHex(), std::nullopt);

    store->selectButtonsInRect(QRectF(0, 0, 190, 400));
    // a is inside the renewed selection, so copying takes all three selected buttons, and the
    // notice uses the plural.
    choose(QStringLiteral("a"), QStringLiteral("menuCopyButton"));
    EXPECT_EQ(toasts.last(), QStringLiteral("3 buttons copied. Right-click on any panel to paste them."));
    EXPECT_EQ(store->state().clipboard.size(), 3);
    // Nothing was saved: edit mode changes the working copy.
    EXPECT_EQ(panelsOnDisk().first().buttons()[3].colorHex(), std::nullopt);
}

// A single target gives the singular notice, with "it" instead of "them".
TEST_F(CanvasMenuTest, CopyingOneButtonSaysSoInTheSingular)
{
    openCanvas(false);
    choose(QStringLiteral("b"), QStringLiteral("menuCopyButton"));
    EXPECT_EQ(toasts, QStringList{"Button copied. Right-click on any panel to paste it."});
}

// One pasted button becomes the one being placed and gets a notice; the menu opened at (203, 104)
// puts it at (200, 100), not at the click point.
TEST_F(CanvasMenuTest, PastingOneButtonInViewModeSaysHowToPlaceItAndPlacesIt)
{
    openCanvas(false);
    choose(QStringLiteral("a"), QStringLiteral("menuCopyButton"));
    toasts.clear();
    menu->openMenu(std::nullopt, QPointF(203, 104));
    entry(QStringLiteral("menuPasteButton"))->trigger();
    settle();
    EXPECT_EQ(toasts, QStringList{"Drag the button into place, then click anywhere else to finish."});
    const QList<PanelButton> buttons = store->liveButtons();
    ASSERT_EQ(buttons.size(), 5);
    EXPECT_EQ(QPointF(buttons.last().x(), buttons.last().y()), QPointF(200, 100));
    EXPECT_EQ(store->state().placingButtonId, buttons.last().id());

    // Two buttons are pasted where they land, without placing or notice.
    store->endPlacing();
    store->copyButtonsToClipboard({QStringLiteral("a"), QStringLiteral("b")});
    toasts.clear();
    menu->openMenu(std::nullopt, QPointF(100, 500));
    entry(QStringLiteral("menuPasteButton"))->trigger();
    settle();
    EXPECT_TRUE(toasts.isEmpty());
    // Five buttons plus two pasted make seven.
    EXPECT_EQ(store->liveButtons().size(), 7);
    EXPECT_EQ(store->state().placingButtonId, std::nullopt);
}

// Move places the existing button and Duplicate places its new copy, each with its own notice; the
// copy is the fifth live button.
TEST_F(CanvasMenuTest, MoveAndDuplicateStartPlacingWithTheirNotices)
{
    openCanvas(false);
    choose(QStringLiteral("b"), QStringLiteral("menuMove"));
    EXPECT_EQ(store->state().placingButtonId, QStringLiteral("b"));
    choose(QStringLiteral("c"), QStringLiteral("menuDuplicate"));
    EXPECT_EQ(toasts, (QStringList{"Drag the button into place, then click anywhere else to finish.",
                                   "Drag the copy into place, then click anywhere else to finish."}));
    ASSERT_EQ(store->liveButtons().size(), 5);
    EXPECT_EQ(store->state().placingButtonId, store->liveButtons().last().id());
}

TEST_F(CanvasMenuTest, AddNewButtonOpensTheDialogOnlyOutsideEditMode)
{
    // openCanvas reopens the store on each pass, so the last live button is the one just added.
    for (const bool editing : {false, true}) {
        SCOPED_TRACE(editing);
        edited.clear();
        openCanvas(editing);
        menu->openMenu(std::nullopt, QPointF(3, 4));
        entry(QStringLiteral("menuAddNewButton"))->trigger();
        settle();
        const PanelButton added = store->liveButtons().last();
        EXPECT_EQ(added.label(), QStringLiteral("New Button"));
        // Only view mode asks for the new button's text through editButton.
        EXPECT_EQ(edited, editing ? QStringList() : QStringList{added.id()});
    }
}

TEST_F(CanvasMenuTest, DeleteAndUndo)
{
    openCanvas(false);
    // In view mode the delete is saved at once, leaving three buttons on disk, and Undo from any
    // target's menu brings b back.
    choose(QStringLiteral("b"), QStringLiteral("menuDelete"));
    EXPECT_EQ(live(QStringLiteral("b")), nullptr);
    EXPECT_EQ(panelsOnDisk().first().buttons().size(), 3);
    choose(QStringLiteral("a"), QStringLiteral("menuUndo"));
    EXPECT_NE(live(QStringLiteral("b")), nullptr);
}

// b is removed after its menu opened, so every entry still refers to it; each is triggered anyway
// and must change nothing, place nothing, notify nothing and write nothing.
TEST_F(CanvasMenuTest, AButtonDeletedWhileTheMenuIsOpenIsLeftAloneAndNothingIsAnnounced)
{
    openCanvas(false);
    menu->openMenu(QStringLiteral("b"), QPointF(10, 10));
    store->quickDelete({QStringLiteral("b")});
    // The write count is taken after the delete, so only writes caused by the stale entries would
    // raise it.
    const int writes = static_cast<int>(writer.writes.size());
    const QList<PanelButton> before = store->liveButtons();
    EXPECT_FALSE(entry(QStringLiteral("menuDuplicate"))->isEnabled());
    for (const char* name : {"menuDuplicate", "menuMove", "menuCopyButton", "menuEditText", "menuDelete"}) {
        entry(QString::fromLatin1(name))->trigger();
    }
    entry(QStringLiteral("color:#EF4444"), submenu(QStringLiteral("menuColor")))->trigger();
    settle();
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_TRUE(edited.isEmpty());
    EXPECT_EQ(store->liveButtons(), before);
    EXPECT_EQ(store->state().placingButtonId, std::nullopt);
    EXPECT_EQ(writer.writes.size(), writes);
}

// The picker returns whatever answer holds, as an already finished future, and records the colour
// it was started from.
TEST_F(CanvasMenuTest, CustomColourWritesUpperCaseDigitsOfThePickedColour)
{
    std::optional<QColor> answer;
    QList<QColor> starts;
    openCanvas(false, [&](const QColor& start) {
        starts.append(start);
        return readyFuture(answer);
    });
    // The picked colour has alpha 0x80 and RGB ab cd ef; the result drops the alpha and writes the
    // digits in upper case as "#ABCDEF".
    answer = QColor::fromRgba(0x80abcdef);
    menu->openMenu(QStringLiteral("b"), QPointF(10, 10));
    entry(QStringLiteral("menuCustomColor"), submenu(QStringLiteral("menuColor")))->trigger();
    settle();
    EXPECT_EQ(live(QStringLiteral("b"))->colorHex(), QStringLiteral("#ABCDEF"));

    // Cancelled: nothing changes.
    answer.reset();
    menu->openMenu(QStringLiteral("a"), QPointF(10, 10));
    entry(QStringLiteral("menuCustomColor"), submenu(QStringLiteral("menuColor")))->trigger();
    settle();
    EXPECT_EQ(live(QStringLiteral("a"))->colorHex(), QStringLiteral("#a1b2c3"));
    ASSERT_EQ(starts.size(), 2);
    // The second pick started from a's stored colour, at full opacity.
    EXPECT_EQ(starts[1].rgb(), 0xffa1b2c3);
}

// No picker is given, so the real dialog opens; cancelling leaves a's lower-case string, and
// Select with the colour untouched writes the starting colour in upper case.
TEST_F(CanvasMenuTest, TheColourDialogSelectsTheStartingColourWhenUntouchedAndGivesTheFocusBack)
{
    openCanvas(false);
    const QList<std::pair<const char*, std::optional<QString>>> answers = {
        {"cancelButton", QStringLiteral("#a1b2c3")},
        {"selectButton", QStringLiteral("#A1B2C3")},
    };
    for (const auto& [button, expected] : answers) {
        SCOPED_TRACE(button);
        menu->openMenu(QStringLiteral("a"), QPointF(10, 10));
        entry(QStringLiteral("menuCustomColor"), submenu(QStringLiteral("menuColor")))->trigger();
        CustomColorDialog* dialog = nullptr;
        // The dialog opens through queued work, so events are processed for up to twenty passes
        // until a visible one appears among the top-level windows.
        for (int turn = 0; turn < 20 && !dialog; ++turn) {
            QCoreApplication::processEvents();
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* d = qobject_cast<CustomColorDialog*>(w); d && d->isVisible()) {
                    dialog = d;
                }
            }
        }
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Pick a color"));
        // Edit mode is on while the dialog is shown and off again once it closes.
        EXPECT_TRUE(WindowModeManager::instance().isEditMode());
        dialog->findChild<QPushButton*>(button)->click();
        settle();
        EXPECT_EQ(live(QStringLiteral("a"))->colorHex(), expected);
        EXPECT_FALSE(WindowModeManager::instance().isEditMode());
    }
}

} // namespace
