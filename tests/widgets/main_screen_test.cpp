/*
 * Tests MainScreen over a real PanelsStore fixture: the loading, recovery and empty pages; the
 * centred column of tabs, canvas and footer; the edit-mode switch and the inspector, builder and
 * settings side panels; simple mode; template and file drops with their notices; the quick actions
 * bar; failure notices for saves, settings and backups; scrolling; and tab rows. The fixture
 * installs a recording window backend, pins the locale to English, opens a store over a written
 * panels file, and builds the screen with an import callback that records each path and answers
 * from a table. Side-panel changes run on a manual animation driver, so tests call settle before
 * reading the open panel or the window's width. Widgets are found by object name, preferring
 * visible ones.
 */
#include "ui/screens/main_screen.h"

#include "l10n/localization_scope.h"
#include "services/image_cache.h"
#include "services/output_service.h"
#include "services/panel_image_service.h"
#include "services/preference_store.h"
#include "stores/interactive_findings_store.h"
#include "stores/quick_actions_store.h"
#include "stores/settings_manager.h"
#include "ui/dialogs/edit_button_dialog.h"
#include "ui/widgets/button_widget.h"
#include "ui/widgets/canvas_menu.h"
#include "ui/widgets/notice_bar.h"
#include "ui/widgets/panel_builder_view.h"
#include "ui/widgets/panel_canvas.h"
#include "ui/widgets/panel_card.h"
#include "ui/widgets/panel_navigation_bar.h"
#include "ui/widgets/quick_actions_bar.h"
#include "utils/json.h"

#include "platform/fake/recording_window_backend.h"
#include "platform/window_helper.h"
#include "platform/window_mode_manager.h"
#include "support/async_wait.h"
#include "support/manual_animation_driver.h"
#include "support/test_files.h"
#include "unit/panels_store_fixture.h"
#include "widgets/widget_events.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QUrl>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

using namespace qb;
using namespace qb::test;

namespace {

// The screen over a store whose settings are the view's settings, and an import that records
// the paths it is given and answers from a table (or holds the answer back).
class MainScreenTest : public PanelsStoreTest
{
protected:
    // The recording backend stands in for the real window: it records what the screen asks of it,
    // and tests read window->rect to follow its width.
    MainScreenTest() : window(RecordingWindowBackend::install()), manager(nullptr)
    {
        WindowHelper::setOwnWindow(0x1001);
        // English, so that the literal strings in the tests match.
        LocalizationScope::instance().setLocale(AppLocale{"en", {}, {}});
        // 389 wide and 796 tall at (100, 50); 389 is the narrow width that tests expect the window
        // to return to.
        window->rect = {100, 50, 100 + 389, 50 + 796};
        keepTimerRunning.setStartValue(0.0);
        keepTimerRunning.setEndValue(1.0);
        keepTimerRunning.setDuration(1000);
        // A loop count of -1 repeats the animation until it is stopped.
        keepTimerRunning.setLoopCount(-1);
        keepTimerRunning.start();
    }
    ~MainScreenTest() override
    {
        // The screen goes first, while the locale, the window backend and the stores it refers to
        // still exist.
        screen.reset();
        LocalizationScope::instance().setLocale(std::nullopt);
        WindowHelper::setOwnWindow(0);
        setWindowBackendFactory({});
    }

    // Writes the panels file and builds a store whose settings and writes go through this fixture,
    // so tests can change settings or make writes fail through writer. Passing false for
    // waitForLoad returns while loading, so a test can observe the loading page.
    TestPanelsStore& openStore(const QList<PanelDefinition>& panels, bool waitForLoad = true)
    {
        writePanelsFile(panels);
        PanelsStore::Collaborators c;
        c.storage = &storage;
        c.backups = backups.get();
        c.launchFile = &launch;
        // Read at each call, so setting changes made after opening reach the store.
        c.settings = [this] {
            return manager.state();
        };
        c.writePanels = [this](const QList<PanelDefinition>& p) {
            return writer.write(p);
        };
        // Replaces the previous store; a screen built on the old one must be reset first, since it
        // holds a reference to it.
        store = std::make_unique<TestPanelsStore>(c);
        if (waitForLoad) {
            EXPECT_TRUE(waitFor(store->loading()));
        }
        return *store;
    }

    // The fixture's own stores, with the program's output queue and picture cache.
    MainScreen::Collaborators screenCollaborators(SettingsManager& viewSettings, QuickActionsStore& slots)
    {
        // Designated initializers must follow the declaration order of MainScreen::Collaborators.
        return {.panels = *store,
                .settings = viewSettings,
                .findings = findings,
                .quickActions = slots,
                .images = images,
                .backups = *backups,
                .output = OutputService::instance(),
                .imageCache = ImageCache::instance(),
                .windowModes = WindowModeManager::instance()};
    }

    MainScreen& makeScreen()
    {
        MainScreen::Collaborators c = screenCollaborators(manager, quickActions);
        // The path is recorded before any check, so failing paths appear in imported as well.
        // Paths in failingImports throw, and paths missing from answers get 0.
        c.importPanel = [this](const QString& path) {
            imported.append(path);
            if (failingImports.contains(path)) {
                throw Error("unreadable");
            }
            const auto found = answers.find(path);
            return found == answers.end() ? 0 : found->second;
        };
        screen = std::make_unique<MainScreen>(c);
        screen->resize(389, 760);
        screen->show();
        // Connected before the first processEvents, so notices raised by the first frame are
        // recorded.
        QObject::connect(screen->noticeBar(), &NoticeBar::noticeShown,
                         [this](const Notice& n) { notices.append(n); });
        QCoreApplication::processEvents();
        return *screen;
    }

    // The inspector is built ahead of its opening and waits hidden in the tree: what the user sees
    // comes first.
    template <typename T = QWidget> T* find(const char* name) const
    {
        const QList<T*> all = screen->findChildren<T*>(name);
        for (T* widget : all) {
            if (widget->isVisibleTo(screen.get())) {
                return widget;
            }
        }
        // Falls back to the first hidden match, or to null when nothing has the name.
        return all.isEmpty() ? nullptr : all.first();
    }
    // Precondition: a widget with the name exists; find's result is used as is.
    bool shown(const char* name) const { return find(name)->isVisibleTo(screen.get()); }
    void setSimpleMode(bool on)
    {
        manager.setSimpleMode(on);
        // Switching simple mode can close a side panel, which animates, hence the settle.
        settle();
    }
    // Runs side-panel changes to their end, frame by frame.
    void settle()
    {
        // 24 frames of 16 ms move the driver 384 ms, which the side-panel animations must fit
        // within.
        for (int i = 0; i < 24; ++i) {
            driver.advanceBy(16);
        }
        QCoreApplication::processEvents();
        // A closed panel's card goes once the event loop gets to it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ManualAnimationDriver driver;
    // Keeps Qt's animation timer running between changes, so each starts counting from its own frame.
    QVariantAnimation keepTimerRunning;

    // Shared with the installed backend, which fills in the window's rectangle.
    std::shared_ptr<WindowRecord> window;
    SettingsManager manager;
    QuickActionsStore quickActions{nullptr};
    InteractiveFindingsNotifier findings;
    // A picture folder inside the test's support folder.
    PanelImageService images{support.supportFolder() + QStringLiteral("/PanelImages")};
    std::unique_ptr<MainScreen> screen;
    // Every path passed to the import, in call order.
    QStringList imported;
    // What the import returns for a path; any path not listed returns 0.
    std::map<QString, int> answers;
    // Paths for which the import throws.
    QStringList failingImports;
    // Every notice the bar shows, in order.
    QList<Notice> notices;
};

// An interactive-kind panel with no buttons. The screen offers neither a builder button nor the
// quick actions bar for such a panel.
PanelDefinition interactivePanel(const QString& title)
{
    return PanelDefinition(std::nullopt, title, QStringLiteral("#10b981"), {},
                           PanelDefinition::interactiveKind);
}

} // namespace

// Only the exact lower-case endings .pnx, .ipnx and .json count. The shown name is the part after
// the last forward or back slash, or the whole path when it has none.
TEST(DroppedFileNames, OnlyLowerCaseEndingsArePanelFiles)
{
    struct Case
    {
        const char* path;
        bool panelFile;
        const char* name;
    };
    const Case cases[] = {
        {"/tmp/a.pnx", true, "a.pnx"},
        {"/tmp/A.PNX", false, "A.PNX"},
        {"C:\\Users\\me\\b.ipnx", true, "b.ipnx"},
        {"/x/c.json", true, "c.json"},
        {"/x/c.Json", false, "c.Json"},
        {"/x/notes.txt", false, "notes.txt"},
        {"plain.pnx", true, "plain.pnx"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isPanelFileName(c.path), c.panelFile) << c.path;
        EXPECT_EQ(droppedFileName(c.path), c.name) << c.path;
    }
}

TEST_F(MainScreenTest, SpinnerWhileLoadingThenTheColumnOfTabsCanvasAndFooter)
{
    openStore({panel("One")}, false);
    makeScreen();
    // Loading may finish before this first look, so the loading page is checked only while it
    // lasts.
    if (store->state().isLoading) {
        EXPECT_TRUE(shown("loadingPage"));
        EXPECT_FALSE(shown("mainPage"));
    }
    ASSERT_TRUE(waitFor(store->loading()));
    EXPECT_TRUE(shown("mainPage"));
    EXPECT_FALSE(shown("loadingPage"));

    auto* column = find("mainColumn");
    EXPECT_EQ(column->width(), MainScreen::kColumnWidth);
    // Centred in the window.
    EXPECT_LE(std::abs(column->x() - (screen->width() - column->geometry().right() - 1)), 1);
    auto* nav = find<PanelNavigationBar>("panelNavigationBar");
    EXPECT_EQ(nav->parentWidget(), column);
    // The tabs span the column; their own side margins leave the rows 360 pixels.
    EXPECT_EQ(nav->width(), MainScreen::kColumnWidth);
    auto* slot = find("canvasSlot");
    // The canvas's fixed size; the scrolling test relies on its 640 rows.
    EXPECT_EQ(slot->size(), QSize(360, 640));
    EXPECT_TRUE(shown("canvasSlot"));
    EXPECT_LT(nav->y(), find("dropArea")->y());
    EXPECT_LT(find("dropArea")->y(), find("footer")->y());
    EXPECT_TRUE(shown("quickActionsSlot"));
    EXPECT_FALSE(shown("sidePanelSlot"));

    // In a window taller than the canvas needs, the canvas sits in the middle of its area.
    screen->resize(389, 1300);
    QCoreApplication::processEvents();
    auto* viewport = find<QScrollArea>("canvasScroll")->viewport();
    const QPoint centre = slot->mapTo(viewport, slot->rect().center());
    EXPECT_LE(std::abs(centre.y() - viewport->rect().center().y()), 1);
    EXPECT_LE(std::abs(centre.x() - viewport->rect().center().x()), 1);
}

TEST_F(MainScreenTest, RecordsTheWindowWidthAfterTheFirstFrame)
{
    openStore({panel("One")});
    makeScreen();
    QCoreApplication::processEvents();
    // Read from the window's own bounds, in physical pixels.
    EXPECT_EQ(screen->sidePanelBaseWidth(), 389);
}

TEST_F(MainScreenTest, AFailedLoadShowsTheRecoveryPlaceAndNoPanelsShowsTheText)
{
    // Invalid JSON makes the load fail, which is what sends the screen to the recovery slot.
    writeBytes(storage.panelsFilePath(), "{ not json");
    PanelsStore::Collaborators c;
    c.storage = &storage;
    c.backups = backups.get();
    c.launchFile = &launch;
    store = std::make_unique<TestPanelsStore>(c);
    ASSERT_TRUE(waitFor(store->loading()));
    ASSERT_TRUE(store->state().loadFailed);
    makeScreen();
    EXPECT_TRUE(shown("recoveryScreenSlot"));
    EXPECT_FALSE(shown("mainPage"));
    // The screen refers to the store, which openStore is about to replace.
    screen.reset();

    openStore({panel("One")});
    // Emptying the panels after load gives the empty-text case rather than a failed load.
    store->replacePanels({});
    makeScreen();
    EXPECT_TRUE(shown("noPanelsText"));
    EXPECT_EQ(find<QLabel>("noPanelsText")->text(), "No panels available");
    EXPECT_FALSE(shown("canvasSlot"));
}

TEST_F(MainScreenTest, TheSwitchBeginsAndEndsEditingAndOpensTheInspectorOnlyWhenNothingIsOpen)
{
    openStore({panel("One")});
    makeScreen();
    auto* sw = find<QCheckBox>("modeSwitch");
    // The tooltip names the current mode: View Mode before the click and Edit Mode after it.
    EXPECT_EQ(sw->toolTip(), "View Mode");
    EXPECT_FALSE(shown("inspectorButton"));
    EXPECT_FALSE(shown("newPanelButton"));

    sw->click();
    settle();
    EXPECT_TRUE(store->state().isEditing);
    // Entering edit mode with nothing open opens the inspector.
    EXPECT_EQ(screen->openPanel(), RightPanel::inspector);
    EXPECT_TRUE(sw->isChecked());
    EXPECT_EQ(sw->toolTip(), "Edit Mode");
    EXPECT_TRUE(shown("inspectorButton"));
    EXPECT_TRUE(shown("panelBuilderButton"));
    EXPECT_TRUE(shown("newPanelButton"));
    EXPECT_FALSE(shown("quickActionsSlot"));
    EXPECT_TRUE(shown("sidePanelSlot"));
    EXPECT_TRUE(find("inspectorWindow"));

    sw->click();
    settle();
    EXPECT_FALSE(store->state().isEditing);
    EXPECT_EQ(screen->openPanel(), RightPanel::none);

    // With the settings open, editing begins but the settings stay.
    screen->onSettingsTapped();
    settle();
    sw->click();
    settle();
    EXPECT_TRUE(store->state().isEditing);
    EXPECT_EQ(screen->openPanel(), RightPanel::settings);
    sw->click();
    settle();
    EXPECT_FALSE(store->state().isEditing);
    EXPECT_EQ(screen->openPanel(), RightPanel::settings);
    screen->onSettingsTapped();
    settle();
    EXPECT_EQ(screen->openPanel(), RightPanel::none);
}

// Leaving edit mode narrows the window from the click on: the narrowing's first step is asked of
// the window before the edits are written back and saved, and they are on disk when the click
// returns, from the switch (inspector) and from the builder's button alike.
TEST_F(MainScreenTest, LeavingEditModeNarrowsFirstAndSavesInTheSameTurn)
{
    openStore({panel("One")});
    makeScreen();
    // The window's current width, read from the recorded rectangle.
    const auto width = [this] {
        return window->rect.right - window->rect.left;
    };
    // Two ways in and out: the switch, which opens the inspector, and the builder button, which
    // opens the builder. Each round adds one button, so the file holds 1 and then 2 buttons.
    const std::function<void()> switches[] = {[this] { find<QCheckBox>("modeSwitch")->click(); },
                                              [this] {
                                                  screen->onPanelBuilderTapped();
                                              }};
    int buttons = 0;
    for (const auto& click : switches) {
        click();
        settle();
        ASSERT_TRUE(store->state().isEditing);
        ASSERT_NE(screen->openPanel(), RightPanel::none);
        const int wide = width();
        store->addButton();
        ++buttons;
        std::optional<int> widthAtSave;
        // Captures the window's width at the moment of the write. It must lie strictly between the
        // wide width and 389, showing the narrowing had started but not finished when the save
        // happened.
        writer.duringNextWrite = [&] {
            widthAtSave = width();
        };
        click();
        ASSERT_TRUE(widthAtSave) << "nothing was saved";
        EXPECT_LT(*widthAtSave, wide);
        EXPECT_GT(*widthAtSave, 389);
        EXPECT_FALSE(store->state().isEditing);
        // Read back from disk right after the click, before any settle, so the save happened
        // within the click.
        ASSERT_EQ(panelsOnDisk().size(), 1);
        EXPECT_EQ(panelsOnDisk()[0].buttons().size(), buttons);
        settle();
        EXPECT_EQ(screen->openPanel(), RightPanel::none);
        EXPECT_EQ(width(), 389);
    }
}

TEST_F(MainScreenTest, ClosingTheBuilderEndsEditingClosingTheInspectorDoesNot)
{
    openStore({panel("One"), interactivePanel("Assess")});
    makeScreen();
    screen->onPanelBuilderTapped();
    settle();
    EXPECT_TRUE(store->state().isEditing);
    EXPECT_EQ(screen->openPanel(), RightPanel::panelBuilder);
    // The "active" property marks the button of whichever panel is open.
    EXPECT_TRUE(find("panelBuilderButton")->property("active").toBool());
    screen->onInspectorTapped();
    settle();
    EXPECT_EQ(screen->openPanel(), RightPanel::inspector);
    EXPECT_FALSE(find("panelBuilderButton")->property("active").toBool());
    EXPECT_TRUE(find("inspectorButton")->property("active").toBool());
    // Closing the inspector leaves editing on; closing the builder, below, ends it.
    screen->onInspectorTapped();
    settle();
    EXPECT_EQ(screen->openPanel(), RightPanel::none);
    EXPECT_TRUE(store->state().isEditing);

    screen->onPanelBuilderTapped();
    settle();
    screen->onPanelBuilderTapped();
    settle();
    EXPECT_EQ(screen->openPanel(), RightPanel::none);
    EXPECT_FALSE(store->state().isEditing);

    // An interactive panel in edit mode: no builder button, yet the shortcut's action opens it.
    store->selectPanel(store->state().panels[1].id());
    screen->toggleEditMode(true);
    settle();
    EXPECT_TRUE(shown("interactivePanelSlot"));
    EXPECT_FALSE(shown("panelBuilderButton"));
    EXPECT_TRUE(shown("inspectorButton"));
    auto* shortcut = screen->findChild<QShortcut*>();
    ASSERT_TRUE(shortcut);
    EXPECT_EQ(shortcut->key(), QKeySequence("Ctrl+Shift+B"));
    EXPECT_TRUE(shortcut->autoRepeat());
    // Emitting activated stands in for the key press and triggers the same action.
    Q_EMIT shortcut->activated();
    settle();
    EXPECT_EQ(screen->openPanel(), RightPanel::panelBuilder);
}

TEST_F(MainScreenTest, SimpleModeShowsItsNameEndsEditingAndOffersNoBuilder)
{
    openStore({panel("One")});
    makeScreen();
    screen->onPanelBuilderTapped();
    settle();
    ASSERT_TRUE(store->state().isEditing);

    setSimpleMode(true);
    EXPECT_FALSE(store->state().isEditing);
    EXPECT_EQ(screen->openPanel(), RightPanel::none);
    EXPECT_TRUE(shown("newPanelButton"));
    EXPECT_TRUE(shown("settingsButton"));
    EXPECT_FALSE(shown("panelBuilderButton"));
    EXPECT_FALSE(shown("inspectorButton"));
    EXPECT_FALSE(shown("modeSwitch"));
    EXPECT_TRUE(shown("simpleModeName"));
    // The name comes from the settings, in the current localization.
    EXPECT_EQ(find<QLabel>("simpleModeName")->text(), manager.state().simpleModeName(AppLocalizations::of()));

    // In simple mode the builder tap, the inspector tap and entering edit mode are all ignored.
    screen->onPanelBuilderTapped();
    settle();
    screen->onInspectorTapped();
    settle();
    screen->toggleEditMode(true);
    settle();
    EXPECT_FALSE(store->state().isEditing);
    EXPECT_EQ(screen->openPanel(), RightPanel::none);
    setSimpleMode(false);
}

TEST_F(MainScreenTest, ATemplateBecomesADefaultSizedSelectedButton)
{
    openStore({panel("One")});
    makeScreen();
    // The template's 150 x 80 is not used: the button gets the default 60 x 30 at (20, 20), is
    // selected, and edit mode begins.
    screen->handleTemplateInsert(ButtonTemplate("Hello", "Hello there", "", "General", 150, 80));
    ASSERT_TRUE(store->state().isEditing);
    ASSERT_EQ(store->state().workingButtons.size(), 1);
    const PanelButton& b = store->state().workingButtons[0];
    EXPECT_EQ(b.label(), "Hello");
    EXPECT_EQ(QRectF(b.x(), b.y(), b.width(), b.height()), QRectF(20, 20, 60, 30));
    EXPECT_EQ(store->state().selection, QStringList{b.id()});

    // Without a way into edit mode nothing is added.
    screen->toggleEditMode(false);
    settle();
    setSimpleMode(true);
    // Counted on the stored panel, since editing is off and there are no working buttons.
    const int before = static_cast<int>(store->state().panels[0].buttons().size());
    screen->handleTemplateInsert(ButtonTemplate("Again", "x", "", "General"));
    EXPECT_FALSE(store->state().isEditing);
    EXPECT_EQ(store->state().panels[0].buttons().size(), before);
    setSimpleMode(false);
}

TEST_F(MainScreenTest, DroppedFilesImportInTurnWithTheirBars)
{
    openStore({panel("One")});
    makeScreen();
    answers = {{"/d/one.pnx", 1}, {"/d/two.ipnx", 2}, {"/d/empty.json", 0}};
    // Only the three paths with lower-case panel endings reach the import. UPPER.PNX and notes.txt
    // are refused without being passed to it.
    const QStringList paths{"/d/one.pnx", "/d/UPPER.PNX", "/d/empty.json", "/d/two.ipnx", "/d/notes.txt"};
    EXPECT_EQ(screen->importDroppedFiles(paths), 3);
    // Only the lower-case panel endings reach the import.
    EXPECT_EQ(imported, (QStringList{"/d/one.pnx", "/d/empty.json", "/d/two.ipnx"}));

    struct Expected
    {
        QString text;
        NoticeKind kind;
        int ms;
    };
    // One notice per dropped path, in drop order, whether refused or imported. An import answering
    // 0 counts as invalid, as empty.json does. Successes last 2000 ms and failures 3000 ms.
    const Expected expected[] = {
        {"✓ Imported panel from one.pnx", NoticeKind::success, 2000},
        {"✗ Invalid file: UPPER.PNX. Use .pnx, .ipnx, or .json files.", NoticeKind::failure, 3000},
        {"✗ Invalid file: empty.json. Use .pnx, .ipnx, or .json files.", NoticeKind::failure, 3000},
        {"✓ Imported panel from two.ipnx", NoticeKind::success, 2000},
        {"✗ Invalid file: notes.txt. Use .pnx, .ipnx, or .json files.", NoticeKind::failure, 3000},
    };
    // The notices come through the event loop, so it is turned up to 20 times until all five have
    // arrived.
    for (int i = 0; i < 20 && notices.size() < 5; ++i) {
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(notices.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(notices[i].text, expected[i].text) << i;
        EXPECT_EQ(notices[i].kind, expected[i].kind) << i;
        EXPECT_EQ(notices[i].duration.count(), expected[i].ms) << i;
    }
}

TEST_F(MainScreenTest, AFailedImportIsNoSuccessAndTheNextFileStillImports)
{
    openStore({panel("One")});
    makeScreen();
    failingImports = {"/d/a.pnx"};
    answers = {{"/d/b.pnx", 1}};
    // a.pnx throws and b.pnx still goes to the import afterwards; the throw becomes a failure
    // notice.
    EXPECT_EQ(screen->importDroppedFiles({"/d/a.pnx", "/d/b.pnx"}), 1);
    EXPECT_EQ(imported, (QStringList{"/d/a.pnx", "/d/b.pnx"}));
    QCoreApplication::processEvents();
    ASSERT_GE(notices.size(), 1);
    EXPECT_EQ(notices[0].kind, NoticeKind::failure);
}

TEST_F(MainScreenTest, DragOverShowsTheOverlayAndADropImports)
{
    openStore({panel("One")});
    makeScreen();
    answers = {{"/d/one.pnx", 1}};
    QWidget* area = find("dropArea");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/d/one.pnx")});

    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(screen->isDragOver());
    auto* overlay = find("dropOverlay");
    EXPECT_TRUE(overlay->isVisibleTo(screen.get()));
    // The overlay lets mouse events through to the widgets under it.
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(overlay->geometry(), area->rect());
    EXPECT_EQ(find<QLabel>("dropOverlayText")->text(), "Drop .pnx file to import");

    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(area, &leave);
    EXPECT_FALSE(screen->isDragOver());
    EXPECT_FALSE(overlay->isVisibleTo(screen.get()));

    // The leave ended the drag, so it is entered again before the drop.
    QCoreApplication::sendEvent(area, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &drop);
    EXPECT_FALSE(screen->isDragOver());
    // Events are processed before checking, so an import the screen defers has run.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(imported, QStringList{"/d/one.pnx"});
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].kind, NoticeKind::success);
}

TEST_F(MainScreenTest, SidePanelsHaveTheirHeadersAndTheBuilderDeletesTheSelectionAsOneStep)
{
    // B and C are offset so the three buttons do not overlap.
    openStore({panel("One", {button("A"), button("B", 100), button("C", 200)})});
    makeScreen();
    screen->onSettingsTapped();
    settle();
    auto* title = find<QLabel>("panelHeaderTitle");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Settings");
    // Its close button closes it.
    find<QToolButton>("panelCloseButton")->click();
    settle();
    EXPECT_EQ(screen->openPanel(), RightPanel::none);

    screen->onPanelBuilderTapped();
    settle();
    ASSERT_EQ(screen->openPanel(), RightPanel::panelBuilder);
    auto* undo = find<QToolButton>("builderUndoButton");
    auto* remove = find<QToolButton>("builderDeleteButton");
    // Nothing is selected and nothing has been done yet, so both buttons start disabled.
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    store->selectAll();
    ASSERT_TRUE(remove->isEnabled());
    remove->click();
    EXPECT_TRUE(store->state().workingButtons.isEmpty());
    ASSERT_TRUE(undo->isEnabled());
    // Deleting all three was a single step, so one undo brings all of them back in their order.
    undo->click();
    EXPECT_EQ(labels(store->state().workingButtons), (QStringList{"A", "B", "C"}));
    EXPECT_TRUE(find<QToolButton>("builderRedoButton")->isEnabled());

    // The builder's close ends edit mode.
    find<QToolButton>("panelCloseButton")->click();
    settle();
    EXPECT_EQ(screen->openPanel(), RightPanel::none);
    EXPECT_FALSE(store->state().isEditing);
}

// Simple mode has no menu: a right-click on a button opens the edit dialog, on the empty canvas
// nothing. Otherwise both open the canvas menu.
TEST_F(MainScreenTest, ARightClickOpensTheMenuOrInSimpleModeTheEditDialog)
{
    openStore({panel("Main", {PanelButton(QStringLiteral("k"), "Knee", "knee", 20, 20, 60, 30)})});
    makeScreen();
    auto* canvas = screen->findChild<PanelCanvas*>();
    ASSERT_TRUE(canvas);
    // Every visible top-level edit dialog.
    const auto openDialogs = [] {
        QList<EditButtonDialog*> open;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<EditButtonDialog*>(w); d && d->isVisible()) {
                open.append(d);
            }
        }
        return open;
    };
    for (const bool simple : {false, true}) {
        SCOPED_TRACE(simple);
        setSimpleMode(simple);
        QCoreApplication::processEvents();
        // (10, 10) inside button k, which is 60 x 30 at (20, 20).
        clickAt(canvas->buttonWidget(QStringLiteral("k")), QPointF(10, 10), Qt::RightButton);
        // The menu or dialog opens through the event loop, so it gets several turns.
        for (int turn = 0; turn < 10; ++turn) {
            QCoreApplication::processEvents();
        }
        QMenu* menu = screen->canvasMenu()->menu();
        EXPECT_EQ(menu && menu->isVisible(), !simple);
        const QList<EditButtonDialog*> dialogs = openDialogs();
        ASSERT_EQ(dialogs.size(), simple ? 1 : 0);
        if (menu) {
            menu->close();
        }
        if (simple) {
            EXPECT_EQ(dialogs.first()->buttonId(), QStringLiteral("k"));
            dialogs.first()->reject();
        }
        // A point on the 360 x 640 canvas well away from button k, so the click lands on empty
        // canvas.
        clickAt(canvas->area(), QPointF(300, 600), Qt::RightButton);
        QCoreApplication::processEvents();
        menu = screen->canvasMenu()->menu();
        EXPECT_EQ(menu && menu->isVisible(), !simple);
        if (menu) {
            menu->close();
        }
        QCoreApplication::processEvents();
    }
}

namespace {

// The drop of a chip's drag data on the canvas area at a point of the area.
void dropOnCanvas(PanelCanvas* canvas, QMimeData& data, QPointF pos)
{
    QWidget* area = canvas->area();
    QDragEnterEvent enter(pos.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &enter);
    QDropEvent drop(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &drop);
}

} // namespace

TEST_F(MainScreenTest, TheQuickActionsBarSitsBelowTheTabsAndMovesTheCanvasDownInViewMode)
{
    openStore({panel("One", {button("A")}), interactivePanel("Findings")});
    makeScreen();
    auto* bar = screen->quickActionsBar();
    ASSERT_TRUE(bar);
    auto* slot = find("quickActionsSlot");
    auto* area = find("dropArea");
    EXPECT_TRUE(bar->isVisibleTo(screen.get()));
    EXPECT_EQ(slot->y(), find("panelNavigationBar")->geometry().bottom() + 1);
    EXPECT_EQ(area->y(), slot->geometry().bottom() + 1);
    const int barHeight = slot->height();
    // 32 px of bar with 8 px above and below it.
    EXPECT_EQ(barHeight, 8 + 32 + 8);
    const int viewTop = area->y();
    const QPoint viewCanvas = find("canvasSlot")->mapTo(screen.get(), QPoint());

    // Edit mode has no bar: the canvas area moves up by its height, and clicks follow the canvas.
    store->beginEditing();
    QCoreApplication::processEvents();
    EXPECT_FALSE(slot->isVisibleTo(screen.get()));
    EXPECT_EQ(area->y(), viewTop - barHeight);
    auto* canvas = screen->findChild<PanelCanvas*>();
    ButtonWidget* a = canvas->buttonWidget(store->state().workingButtons[0].id());
    ASSERT_TRUE(a);
    const QPointF onA = a->mapToGlobal(QPointF(5, 5));
    // Button A sits at (20, 20), so a point 5 px into it must map to canvas point (25, 25) even
    // after the shift.
    EXPECT_EQ(canvas->toCanvas(canvas->window()->mapFromGlobal(onA)), QPointF(25, 25));
    store->endEditing();
    QCoreApplication::processEvents();
    // Leaving edit mode puts the canvas back at the same point on the screen.
    EXPECT_EQ(find("canvasSlot")->mapTo(screen.get(), QPoint()), viewCanvas);

    // Nor for an interactive panel, nor with the setting off.
    store->selectPanel(store->state().panels[1].id());
    QCoreApplication::processEvents();
    EXPECT_FALSE(slot->isVisibleTo(screen.get()));
    store->selectPanel(store->state().panels[0].id());
    // Panel 0 is selected again, so only the setting can be what hides the bar.
    manager.setShowQuickActionsBar(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(slot->isVisibleTo(screen.get()));
}

TEST_F(MainScreenTest, TheBuilderOffersTemplatesThatDropWhereTheChipWasDropped)
{
    json::Json tpl = json::Json::object();
    tpl["title"] = "Knee";
    json::Json b = json::Json::object();
    b["label"] = "Lachman";
    b["output"] = "Lachman negative";
    b["width"] = 100.0;
    b["height"] = 40.0;
    tpl["buttons"] = json::Json::array({b});
    // A template file in the templates folder whose one button, Lachman, is 100 x 40, unlike a
    // chip's 60 x 30.
    writeFile(templatesFolder() + "/Knee.pnx", json::dump(tpl));
    openStore({panel("One", {button("A")})});
    makeScreen();
    screen->onPanelBuilderTapped();
    settle();
    auto* builder = screen->findChild<PanelBuilderView*>();
    ASSERT_TRUE(builder);
    EXPECT_EQ(builder->parentWidget(), find("panelBuilderSlot"));
    // The templates are read on a worker thread; the chips follow.
    ASSERT_TRUE(test::waitUntil([&] { return !builder->isLoading(); }));
    int row = -1;
    for (int r = 0; r < builder->chips().rowCount(); ++r) {
        if (builder->chips().templateAt(r).label() == "Lachman") {
            row = r;
        }
    }
    ASSERT_GE(row, 0);
    const ButtonTemplate& lachman = builder->chips().templateAt(row);

    // The chip grabbed at (20, 10), its corner dropped at (355, 5): the chip's own 60 x 30 and a
    // 100 x 40 payload with the same grab point.
    std::unique_ptr<QMimeData> standard(builder->chipsView()->dragData(row, QPointF(20, 10)));
    // Built by hand: the same text payload carrying 100 x 40, plus the grab offset in the canvas's
    // own format.
    QMimeData wide;
    wide.setText(lachman.toDragData(100, 40));
    wide.setData(PanelCanvas::kGrabOffsetFormat, PanelCanvas::grabOffsetData(QPointF(20, 10)));
    struct Case
    {
        QMimeData* data;
        QRectF expected;
    };
    const Case cases[] = {
        {standard.get(), QRectF(300, 0, 60, 30)},
        {&wide, QRectF(260, 0, 100, 40)},
    };
    auto* canvas = screen->findChild<PanelCanvas*>();
    for (const Case& c : cases) {
        // The pointer at (375, 15) minus the (20, 10) grab puts the corner at (355, 5). The canvas
        // pulls x back so the button ends at 360: 360 - 60 = 300 for the chip and 360 - 100 = 260
        // for the wide payload.
        dropOnCanvas(canvas, *c.data, QPointF(355 + 20, 5 + 10));
        const PanelButton& added = store->state().workingButtons.last();
        EXPECT_EQ(QRectF(added.x(), added.y(), added.width(), added.height()), c.expected);
        EXPECT_EQ(added.label(), "Lachman");
        EXPECT_EQ(added.output(), "Lachman negative");
        // Each dropped button becomes the sole selection.
        EXPECT_EQ(store->state().selection, QStringList{added.id()});
    }

    // "+ Insert" makes a 60 x 30 button at (20, 20) from the variable.
    builder->insertVariable("{{date:yyyy}}");
    const PanelButton& inserted = store->state().workingButtons.last();
    EXPECT_EQ(QRectF(inserted.x(), inserted.y(), inserted.width(), inserted.height()),
              QRectF(20, 20, 60, 30));
    EXPECT_EQ(inserted.output(), "{{date:yyyy}}");

    // A dropped text file says why it was refused in the window's bar, for 3 s.
    builder->handleFileDrop({"/tmp/notes/a.txt"});
    // The builder's refusal has no leading mark, uses its own colour role, and stays for 3000 ms.
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.last(), (Notice{"Invalid file: a.txt. Use .pnx files.", NoticeKind::failure,
                                      std::chrono::milliseconds(3000), ColorRole::builderDropRefused}));
}

TEST_F(MainScreenTest, AFailedSaveShowsTheRedBarWithTheReasonOncePerFailure)
{
    TestPanelsStore& s = openStore({panel("A"), panel("B")});
    makeScreen();
    // The next two writes fail, so neither move is saved.
    writer.failNext = 2;
    s.moveSelectedPanelRight();
    s.moveSelectedPanelLeft();
    const Notice expected{"Your changes could not be saved: disk full", NoticeKind::failure};
    // The second failure says the same as the bar still showing, so it adds no second bar.
    ASSERT_EQ(notices, QList<Notice>{expected});
    EXPECT_EQ(screen->noticeBar()->queuedCount(), 0);
    EXPECT_EQ(titles(s.state().panels), QStringList({"A", "B"}));
}

// A setting or a quick action the disk refuses is said in the red bar with the system's reason,
// once however often it repeats while the bar shows; the stores keep what is stored.
TEST_F(MainScreenTest, ASettingOrQuickActionTheDiskRefusesShowsTheRedBarOnce)
{
    // A folder where the preference file belongs: every write fails.
    const QString prefs = support.scratch() + "/preferences.json";
    writeBytes(prefs + "/taken", "");
    SettingsManager refusingSettings(std::make_shared<PreferenceStore>(prefs, json::Json::object()));
    QuickActionsStore refusingQuickActions(std::make_shared<PreferenceStore>(prefs, json::Json::object()));
    openStore({panel("A")});
    screen = std::make_unique<MainScreen>(screenCollaborators(refusingSettings, refusingQuickActions));
    QObject::connect(screen->noticeBar(), &NoticeBar::noticeShown,
                     [this](const Notice& n) { notices.append(n); });
    screen->show();
    QCoreApplication::processEvents();

    refusingSettings.setVibrantColours(true);
    refusingSettings.setNavPillScale(1.2);
    refusingQuickActions.updateAction(5, QuickActionType::dash);
    // A refused write leaves the stored value in place: the colours stay off and quick action 5
    // stays none.
    EXPECT_FALSE(refusingSettings.state().vibrantColours);
    EXPECT_EQ(refusingQuickActions.state().actions.at(5), QuickActionType::none);
    // Three refused writes give a single notice, with nothing queued behind it.
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first().kind, NoticeKind::failure);
    EXPECT_TRUE(notices.first().text.startsWith("Your changes could not be saved: "))
        << notices.first().text.toStdString();
    EXPECT_EQ(screen->noticeBar()->queuedCount(), 0);
}

// Backups that fail are said once, not at every save; with no panels because none could be
// written, the empty text keeps saying why.
TEST_F(MainScreenTest, ABackupFolderThatFailsIsSaidOnceAndNoPanelsSaysWhy)
{
    // A file where the backup folder should go makes creating the folder fail.
    writeBytes(backupRoot(), "a file where the folder belongs");
    TestPanelsStore& s = openStore({panel("A"), panel("B")});
    screen = std::make_unique<MainScreen>(screenCollaborators(manager, quickActions));
    QObject::connect(screen->noticeBar(), &NoticeBar::noticeShown,
                     [this](const Notice& n) { notices.append(n); });
    // Found by the load, said once the window has shown its first frame.
    EXPECT_FALSE(screen->noticeBar()->current());
    screen->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first().kind, NoticeKind::failure);
    EXPECT_TRUE(notices.first().text.startsWith("Failed to create backup: Cannot create folder "))
        << notices.first().text.toStdString();
    // Each save's backup step fails the same way, and the bar does not say it again.
    s.moveSelectedPanelRight();
    s.moveSelectedPanelLeft();
    EXPECT_EQ(notices.size(), 1);
    EXPECT_EQ(s.state().failedBackups, 1);
    // The panels are still saved even though their backups fail.
    EXPECT_EQ(titles(panelsOnDisk()), QStringList({"A", "B"}));
    screen.reset();
    notices.clear();

    store.reset();
    QFile::remove(panelsFile());
    // The panels file is gone and the next write fails, so the store ends up with no panels, and
    // the empty text carries the failure's reason.
    writer.failNext = 1;
    store = std::make_unique<TestPanelsStore>(collaborators());
    ASSERT_TRUE(waitFor(store->loading()));
    makeScreen();
    EXPECT_EQ(find<QLabel>("noPanelsText")->text(),
              "No panels available\n\nYour changes could not be saved: disk full");
}

// A window too short for the canvas scrolls it vertically; the scroll bar sits in the column's
// margin beside the canvas, so all 360 pixels of it stay visible and nothing scrolls sideways.
TEST_F(MainScreenTest, AShortWindowScrollsTheCanvasVerticallyWithoutCoveringIt)
{
    openStore({panel("One")});
    makeScreen();
    auto* scroll = find<QScrollArea>("canvasScroll");
    auto* slot = find("canvasSlot");
    // 760, 500 and 300 against the canvas's 640 rows: a vertical bar appears only when the
    // viewport is shorter than the canvas.
    for (const int height : {760, 500, 300}) {
        SCOPED_TRACE(height);
        screen->resize(389, height);
        QCoreApplication::processEvents();
        const bool tooShort = scroll->viewport()->height() < slot->height();
        EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), tooShort);
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        const QRect canvas(slot->mapTo(scroll, QPoint(0, 0)), slot->size());
        // The whole canvas width stays within the viewport at every height.
        EXPECT_GE(canvas.left(), 0);
        EXPECT_LE(canvas.right(), scroll->viewport()->geometry().right());
        if (tooShort) {
            EXPECT_GT(scroll->verticalScrollBar()->mapTo(scroll, QPoint(0, 0)).x(), canvas.right());
            // The canvas's column lines up with the tabs and the footer above and below it.
            EXPECT_EQ(slot->mapTo(screen.get(), QPoint(0, 0)).x(),
                      find("footer")->mapTo(screen.get(), QPoint(0, 0)).x() + PanelCard::kMargin);
            // At the bottom of the scroll, the canvas's last row meets the viewport's bottom edge.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            QCoreApplication::processEvents();
            EXPECT_EQ(slot->mapTo(scroll->viewport(), QPoint(0, slot->height())).y(),
                      scroll->viewport()->height());
        }
    }
}

// The tab rows get the whole 360 pixels: at a scale of 0.6, seven 48-pixel tabs fit one row and
// the eighth starts another.
TEST_F(MainScreenTest, TheTabRowsHaveTheirWholeWidth)
{
    struct Case
    {
        int panels;
        double scale;
        int rows;
    };
    // Seven 48-pixel tabs need 336 of the 360 pixels and eight need 384. At a scale of 1.0, four
    // tabs fit on one row and a fifth wraps.
    const Case cases[] = {{7, 0.6, 1}, {8, 0.6, 2}, {4, 1.0, 1}, {5, 1.0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.panels << " tabs at " << c.scale);
        QList<PanelDefinition> panels;
        for (int i = 0; i < c.panels; ++i) {
            panels.append(panel(QStringLiteral("P%1").arg(i + 1)));
        }
        // The screen goes before openStore replaces the store it refers to. The scale is set
        // before the screen is built.
        screen.reset();
        manager.setNavPillScale(c.scale);
        openStore(panels);
        makeScreen();
        QCoreApplication::processEvents();
        EXPECT_EQ(find<PanelNavigationBar>("panelNavigationBar")->rowCount(), c.rows);
    }
}
