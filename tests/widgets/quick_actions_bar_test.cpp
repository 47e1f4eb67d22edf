/*
 * Tests the quick actions bar: what each slot shows and types when clicked, how clicks queue as
 * injection jobs, how failures become notices, and how the slot menu and the picker dialog change
 * the stored slots. The fixture installs recording injection and window backends, fixes the clock
 * half a minute before midnight and opens a preference store in a temporary folder. makeBar wires
 * that store, the settings, the output and window-mode singletons and a notice collector into a
 * shown bar. Tests act on the bar, then read the recorded calls through sent() and the slots
 * through the store's state. Picker dialogs are found among the top-level widgets, and any left
 * over are deleted when the fixture ends.
 */
#include "ui/widgets/quick_actions_bar.h"

#include "l10n/localization_scope.h"
#include "platform/fake/recording_injection_backend.h"
#include "platform/fake/recording_window_backend.h"
#include "platform/injection_coordinator.h"
#include "platform/native_text_injector.h"
#include "platform/window_mode_manager.h"
#include "services/output_service.h"
#include "services/preference_store.h"
#include "stores/quick_actions_store.h"
#include "stores/settings_manager.h"
#include "ui/theme/app_theme.h"

#include "support/async_wait.h"
#include "support/fake_time.h"
#include "support/manual_animation_driver.h"
#include "widgets/widget_events.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qb;
using Q = QuickActionType;

namespace {

class QuickActionsBarTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so dir exists before store opens prefs.json inside
    // it; the fixed clock makes the date and time actions type known text.
    QuickActionsBarTest()
        : time(QDateTime(QDate(2026, 3, 2), QTime(23, 59, 30))), record(RecordingInjectionBackend::install()),
          windows(RecordingWindowBackend::install()),
          store(PreferenceStore::open(dir.filePath("prefs.json"))), settings(nullptr)
    {
        // Both singletons are reset before each test so that injector state or an edit mode left
        // by an earlier test cannot leak in; the English locale fixes the tooltip, menu and notice
        // texts compared below.
        NativeTextInjector::reset();
        WindowModeManager::reset();
        LocalizationScope::instance().setLocale(AppLocale{"en", {}, {}});
    }
    ~QuickActionsBarTest() override
    {
        // Picker dialogs and slot menus can be top-level widgets that outlive the bar; deleting
        // them keeps openPicker in the next test from finding a stale dialog.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QuickActionPickerDialog*>(w) || qobject_cast<QMenu*>(w)) {
                delete w;
            }
        }
        // Undoes the constructor's global changes in reverse order.
        LocalizationScope::instance().setLocale(std::nullopt);
        WindowModeManager::reset();
        NativeTextInjector::reset();
    }

    // The picker hook defaults to empty; tests that click an empty slot or the Change entry pass
    // one that records the slot index. At 376 by 48 pixels the six slots share 336 pixels between
    // the 20-pixel margins, the geometry DefaultSlotsAndTheirClicks checks, and showing the bar
    // lets clicks and grabs reach it.
    std::unique_ptr<QuickActionsBar> makeBar(std::function<QFuture<void>(int)> picker = {})
    {
        QuickActionsBar::Collaborators c{.quickActions = store,
                                         .settings = settings,
                                         .output = OutputService::instance(),
                                         .windowModes = WindowModeManager::instance()};
        // Notices are collected rather than shown, so tests can count them and read their kind and
        // text.
        c.showNotice = [this](const Notice& n) {
            notices.append(n);
        };
        c.showPicker = std::move(picker);
        auto bar = std::make_unique<QuickActionsBar>(std::move(c));
        bar->resize(376, 48);
        bar->show();
        return bar;
    }

    QStringList sent() const
    {
        // Keeps the order of the recorded calls and writes each SendUndoKeystroke call as
        // "<undo>", so keystrokes and typed text compare in one list.
        QStringList out;
        for (const auto& call : record->calls) {
            out.append(call.name == QLatin1String("SendUndoKeystroke") ? QStringLiteral("<undo>")
                                                                       : call.text);
        }
        return out;
    }

    QuickActionPickerDialog* openPicker()
    {
        // Returns the first visible picker dialog or null; tests process events after showPicker
        // before calling this.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<QuickActionPickerDialog*>(w); d && d->isVisible()) {
                return d;
            }
        }
        return nullptr;
    }

    // Fake clock read by the code under test; tests move it with clock.set.
    test::ScopedTime time;
    // Shared recording of injection calls; clear() empties it and succeed decides whether the
    // recorded calls report success.
    std::shared_ptr<InjectionRecord> record;
    std::shared_ptr<WindowRecord> windows;
    QTemporaryDir dir;
    QuickActionsStore store;
    SettingsManager settings;
    // Every notice passed to showNotice, in order.
    QList<Notice> notices;
};

TEST_F(QuickActionsBarTest, DefaultSlotsAndTheirClicks)
{
    auto bar = makeBar();
    QList<Q> shown;
    // Reads the kind of each of the six slots from left to right.
    for (int slot = 0; slot < 6; ++slot) {
        shown.append(bar->slotButton(slot)->kind());
    }
    EXPECT_EQ(shown, (QList<Q>{Q::newLine, Q::date, Q::time, Q::tab, Q::undo, Q::none}));
    EXPECT_EQ(bar->slotButton(1)->toolTip(), "Date");
    EXPECT_EQ(bar->slotButton(5)->toolTip(), "Add quick action");
    // Six equal cells across the bar inside its 20-pixel margins.
    EXPECT_NEAR(bar->slotButton(0)->mapTo(bar.get(), QPoint(16, 0)).x(), 20 + 336 / 12.0, 1);
    // Each cell is 336 / 6 = 56 pixels wide, so x 16 of slot 0, the point every click aims at,
    // sits at the cell centre 20 + 56 / 2 = 48.
    EXPECT_EQ(bar->slotButton(0)->mapTo(bar.get(), QPoint()).y(), 8);

    struct Case
    {
        int slot;
        QStringList typed;
    };
    // The date and time slots type the fixed clock's day and time; the sixth slot is empty and
    // left out, since clicking it opens the picker instead of typing.
    const Case cases[] = {
        {0, {"\n"}},
        {1, {"Mar 2, 2026"}},
        {2, {"11:59 PM"}},
        {3, {"\t"}},
        // Undo goes to the keystroke, not through the text road.
        {4, {"<undo>"}},
    };
    for (const Case& c : cases) {
        record->clear();
        test::clickAt(bar->slotButton(c.slot), QPointF(16, 16));
        // Jobs run one at a time in queue order, so once the directly executed job's future
        // finishes the click's earlier job has run too and both texts are in the record.
        ASSERT_TRUE(test::waitFor(bar->executeAction(c.slot, bar->slotButton(c.slot)->kind())));
        // The click's job and the one waited for.
        EXPECT_EQ(sent(), c.typed + c.typed) << c.slot;
    }
    // Every call succeeded, so there is no notice at all.
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(QuickActionsBarTest, EachClickQueuesOneJobThatReadsItsTextWhenItRuns)
{
    // A comma slot types ", " for each click.
    store.updateAction(0, Q::comma);
    auto bar = makeBar();
    // A long job holds the queue while the clicks arrive, and midnight passes meanwhile.
    QPromise<void> hold;
    // The started promise's future is the running job, so the coordinator's queue stays blocked
    // until hold.finish().
    hold.start();
    QFuture<void> held = InjectionCoordinator::instance().run([&] { return hold.future(); });
    // Three clicks and the date action queue behind the held job without running.
    for (int i = 0; i < 3; ++i) {
        test::clickAt(bar->slotButton(0), QPointF(16, 16));
    }
    QFuture<void> date = bar->executeAction(1, Q::date);
    // Crossing midnight before the release shows the text is read when its job runs: the next
    // day's date is expected, not the day of the call.
    time.clock.set(QDateTime(QDate(2026, 3, 3), QTime(0, 0, 5)));
    hold.finish();
    ASSERT_TRUE(test::waitFor(date));
    EXPECT_EQ(sent(), (QStringList{", ", ", ", ", ", "Mar 3, 2026"}));
}

TEST_F(QuickActionsBarTest, CustomTextsBelongToTheSlot)
{
    store.updateAction(2, Q::custom1);
    // The {{date:yyyy}} placeholder expands from the fake clock when the job runs, giving the
    // four-digit year.
    store.setCustomText(2, "Seen {{date:yyyy}}");
    // Slot 3 shares the kind but has no text of its own, which the second execute checks.
    store.updateAction(3, Q::custom1);
    auto bar = makeBar();
    ASSERT_TRUE(test::waitFor(bar->executeAction(2, Q::custom1)));
    // Another slot with the same kind has no text, and sends nothing.
    ASSERT_TRUE(test::waitFor(bar->executeAction(3, Q::custom1)));
    EXPECT_EQ(sent(), QStringList{"Seen 2026"});
}

TEST_F(QuickActionsBarTest, AFailedQuickActionIsLoggedAndShownNeverThrown)
{
    auto bar = makeBar();
    // With succeed false every recorded call fails, both for text from the comma action and for
    // the undo keystroke.
    record->succeed = false;
    for (const Q kind : {Q::comma, Q::undo}) {
        notices.clear();
        QFuture<void> done = bar->executeAction(0, kind);
        ASSERT_TRUE(test::waitFor(done));
        // The returned future finishes normally; the failure reaches the user only as the one
        // notice.
        EXPECT_NO_THROW(done.waitForFinished());
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices[0].kind, NoticeKind::failure);
        EXPECT_EQ(notices[0].text, "An error occurred");
    }
    // The queue goes on with the next job.
    record->succeed = true;
    record->clear();
    // A failed job does not block the queue: with success back on, the next job types "#".
    ASSERT_TRUE(test::waitFor(bar->executeAction(0, Q::hash)));
    EXPECT_EQ(sent(), QStringList{"#"});
}

TEST_F(QuickActionsBarTest, EmptySlotsAndTheSlotMenu)
{
    QList<int> pickers;
    // readyFuture hands back a finished future, so the bar is not left waiting on a picker.
    auto bar = makeBar([&](int slot) {
        pickers.append(slot);
        return readyFuture();
    });
    // Slot 5 is empty by default, so its click opens the picker for that slot and sends nothing.
    test::clickAt(bar->slotButton(5), QPointF(16, 16));
    EXPECT_EQ(pickers, QList<int>{5});

    store.updateAction(1, Q::custom2);
    store.setCustomText(1, "kept");
    // The right-click opens the slot menu.
    test::clickAt(bar->slotButton(1), QPointF(16, 16), Qt::RightButton);
    // The menu is looked up as a child of the bar by its object name.
    QMenu* menu = bar->findChild<QMenu*>(QStringLiteral("quickActionMenu"));
    ASSERT_TRUE(menu);
    QStringList entries;
    for (QAction* a : menu->actions()) {
        entries.append(a->text());
    }
    EXPECT_EQ(entries, (QStringList{"Change Action...", "Clear Slot"}));
    for (QAction* a : menu->actions()) {
        // Each entry must be 48 pixels high.
        EXPECT_EQ(menu->actionGeometry(a).height(), 48) << a->text().toStdString();
    }
    EXPECT_TRUE(sent().isEmpty());
    // Change Action opens the picker for the menu's slot, here 1, and still types nothing.
    menu->actions()[0]->trigger();
    EXPECT_EQ(pickers, (QList<int>{5, 1}));

    // A long press opens the same menu, and its release is no click.
    menu->close();
    // Flushing deferred deletions removes a closed menu that deletes itself later, so the lookup
    // after the long press can only find the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QPointF middle = bar->slotButton(1)->mapToGlobal(QPointF(16, 16));
    test::sendMouse(bar->slotButton(1), QEvent::MouseButtonPress, middle);
    // The press starts the slot's long-press timer; firing its timeout directly stands in for
    // holding without waiting for the interval.
    auto* longPress = bar->slotButton(1)->findChild<QTimer*>(QStringLiteral("longPressTimer"));
    ASSERT_TRUE(longPress && longPress->isActive());
    QMetaObject::invokeMethod(longPress, "timeout");
    // The release after a long press types nothing and opens no picker: pickers is still {5, 1}.
    test::sendMouse(bar->slotButton(1), QEvent::MouseButtonRelease, middle);
    menu = bar->findChild<QMenu*>(QStringLiteral("quickActionMenu"));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(pickers, (QList<int>{5, 1}));

    // Clear Slot sets the kind to none in the store and on the button, yet the slot's custom text
    // stays stored.
    menu->actions()[1]->trigger();
    EXPECT_EQ(store.state().actions[1], Q::none);
    EXPECT_EQ(bar->slotButton(1)->kind(), Q::none);
    EXPECT_EQ(store.getCustomText(1), "kept");
}

TEST_F(QuickActionsBarTest, ThePickerChoosesKindsAndCustomTexts)
{
    store.updateAction(0, Q::custom1);
    store.setCustomText(0, "Old text");
    auto bar = makeBar();

    // The returned future finishes when the picker closes; the dialog is found once queued events
    // are processed.
    QFuture<void> closed = bar->showPicker(0);
    QCoreApplication::processEvents();
    QuickActionPickerDialog* picker = openPicker();
    ASSERT_TRUE(picker);
    // The title counts slots from 1, so slot 0 reads Quick Action 1.
    EXPECT_EQ(picker->findChild<QLabel*>(QStringLiteral("pickerTitle"))->text(), "Quick Action 1");
    // The window may take the focus while the picker is open.
    EXPECT_TRUE(WindowModeManager::instance().isEditMode());
    // Opened on a custom kind, the entry shows the slot's text; Custom 2 keeps it.
    EXPECT_TRUE(picker->isCustomEntryShown());
    EXPECT_TRUE(
        picker->findChild<QWidget*>(QStringLiteral("actionRow_custom1"))->property("current").toBool());
    // Clicking a custom row only stages the kind: pendingCustomType changes while the stored kind
    // stays custom1 until the text is saved.
    picker->findChild<QAbstractButton*>(QStringLiteral("actionRow_custom2"))->click();
    EXPECT_EQ(picker->pendingCustomType(), Q::custom2);
    EXPECT_EQ(picker->customTextField()->text(), "Old text");
    EXPECT_EQ(store.state().actions[0], Q::custom1);
    picker->customTextField()->setText("  Right knee  ");
    // Return saves the staged kind with the text trimmed of its outer spaces, closes the picker
    // and leaves edit mode.
    test::pressKey(picker->customTextField(), Qt::Key_Return);
    ASSERT_TRUE(test::waitFor(closed));
    EXPECT_EQ(store.state().actions[0], Q::custom2);
    EXPECT_EQ(store.getCustomText(0), "Right knee");
    EXPECT_FALSE(WindowModeManager::instance().isEditMode());

    // Another kind is stored at once and closes the picker; spaces alone store no text.
    struct Case
    {
        const char* row;
        const char* text;
        Q kind;
        QString stored;
    };
    // Each case opens a fresh picker on slot 0, which keeps what the previous case stored: Comma
    // and None store at once and leave "Right knee", and custom3 with only spaces stores an empty
    // text.
    const Case cases[] = {
        {"actionRow_comma", nullptr, Q::comma, "Right knee"},
        {"actionRow_none", nullptr, Q::none, "Right knee"},
        {"actionRow_custom3", "   ", Q::custom3, ""},
    };
    for (const Case& c : cases) {
        closed = bar->showPicker(0);
        QCoreApplication::processEvents();
        picker = openPicker();
        ASSERT_TRUE(picker) << c.row;
        picker->findChild<QAbstractButton*>(c.row)->click();
        if (c.text) {
            picker->customTextField()->setText(c.text);
            // The Save button saves as Return does.
            picker->findChild<QPushButton*>(QStringLiteral("customTextSave"))->click();
        }
        ASSERT_TRUE(test::waitFor(closed)) << c.row;
        EXPECT_EQ(store.state().actions[0], c.kind) << c.row;
        EXPECT_EQ(store.getCustomText(0), c.stored) << c.row;
    }

    // Escape stores nothing.
    closed = bar->showPicker(0);
    QCoreApplication::processEvents();
    picker = openPicker();
    ASSERT_TRUE(picker);
    picker->findChild<QAbstractButton*>(QStringLiteral("actionRow_custom1"))->click();
    picker->customTextField()->setText("never");
    // reject() drops the staged custom1 and its text, so slot 0 keeps custom3 and the empty text
    // from the last case.
    picker->reject();
    ASSERT_TRUE(test::waitFor(closed));
    EXPECT_EQ(store.state().actions[0], Q::custom3);
    EXPECT_EQ(store.getCustomText(0), "");
}

// Whichever way the picker is left without a choice, nothing is stored and the window is back in
// view mode.
TEST_F(QuickActionsBarTest, ThePickerClosedOutsideStoresNothing)
{
    // Slot 2 starts with a kind and a text, so any stored choice would show as a change in either.
    store.updateAction(2, Q::custom1);
    store.setCustomText(2, "Kept");
    auto bar = makeBar();
    bar->show();
    // Each case stages custom2 with new text before closing in its own way, so any path that
    // stored would be caught.
    const struct Case
    {
        const char* name;
        std::function<void(QuickActionPickerDialog&)> close;
    } cases[] = {
        {"escape",
         [](QuickActionPickerDialog& picker) {
             test::pressKey(picker.customTextField(), Qt::Key_Escape);
         }},
        {"click outside",
         [&](QuickActionPickerDialog&) {
             test::clickAt(bar.get(), QPointF(2, 2));
         }},
        {"click in another program",
         [](QuickActionPickerDialog& picker) {
             // Activating the picker and then clearing the active window stands in for another
             // program taking the focus.
             QApplication::setActiveWindow(&picker);
             QCoreApplication::processEvents();
             QApplication::setActiveWindow(nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFuture<void> closed = bar->showPicker(2);
        QCoreApplication::processEvents();
        QuickActionPickerDialog* picker = openPicker();
        ASSERT_TRUE(picker);
        EXPECT_TRUE(WindowModeManager::instance().isEditMode());
        picker->findChild<QAbstractButton*>(QStringLiteral("actionRow_custom2"))->click();
        picker->customTextField()->setText("never");
        c.close(*picker);
        ASSERT_TRUE(test::waitFor(closed));
        EXPECT_EQ(store.state().actions[2], Q::custom1);
        EXPECT_EQ(store.getCustomText(2), "Kept");
        EXPECT_FALSE(WindowModeManager::instance().isEditMode());
    }
}

} // namespace

// The fill follows the pointer over 120 ms rather than at once, and the label waits 600 ms.
TEST_F(QuickActionsBarTest, AHoveredSlotFillsOverTimeAndShowsItsLabelAfterARest)
{
    auto bar = makeBar();
    bar->resize(bar->sizeHint());
    bar->show();
    // Slot 0 holds a kind by default, so it takes the hover fill.
    QuickActionSlotButton* slot = bar->slotButton(0);
    ASSERT_NE(slot->kind(), Q::none);
    // The manual driver moves animations only when advanceBy is called, so colours can be read at
    // exact moments.
    test::ManualAnimationDriver animations;
    const auto fillAt = [slot] {
        // Samples the fill near the top of the slot at (16, 5).
        return slot->grab().toImage().pixelColor(16, 5);
    };
    const QColor resting = fillAt();
    const QColor hovered = themeColor(ColorRole::quickSlotHovered);
    ASSERT_NE(resting, hovered);

    QEnterEvent enter(QPointF(16, 16), QPointF(16, 16), slot->mapToGlobal(QPointF(16, 16)));
    QCoreApplication::sendEvent(slot, &enter);
    auto* tooltip = slot->findChild<QTimer*>(QStringLiteral("tooltipDelay"));
    ASSERT_TRUE(tooltip);
    // Entering starts the 600 ms label timer.
    EXPECT_TRUE(tooltip->isActive());
    EXPECT_EQ(tooltip->interval(), 600);
    // A step of 0 starts the animation clock; the fill still has the resting colour.
    animations.advanceBy(0);
    EXPECT_EQ(fillAt(), resting);
    // At 60 ms, half of 120, the fill lies between the resting and hovered colours.
    animations.advanceBy(60);
    const QColor halfway = fillAt();
    EXPECT_NE(halfway, resting);
    EXPECT_NE(halfway, hovered);
    animations.advanceBy(60);
    // Compared without alpha at the end of the 120 ms.
    EXPECT_EQ(fillAt().rgb(), hovered.rgb());

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(slot, &leave);
    // Leaving stops the label timer, so a short hover never shows the label; the fill then goes
    // back over the same 120 ms.
    EXPECT_FALSE(tooltip->isActive());
    animations.advanceBy(0);
    animations.advanceBy(120);
    EXPECT_EQ(fillAt(), resting);
}

// Choosing a custom kind grows the text entry in from the bottom over 200 ms, easing out, while
// the list above gives it the room; its field can be typed in at once.
TEST_F(QuickActionsBarTest, TheCustomTextEntryGrowsInOverItsTime)
{
    store.updateAction(0, Q::comma);
    auto bar = makeBar();
    test::ManualAnimationDriver animations;
    // A comma slot opens the picker without the text entry.
    QFuture<void> closed = bar->showPicker(0);
    QCoreApplication::processEvents();
    QuickActionPickerDialog* picker = openPicker();
    ASSERT_TRUE(picker);
    QWidget* entry = picker->customTextEntry();
    EXPECT_FALSE(entry->isVisible());

    picker->findChild<QAbstractButton*>(QStringLiteral("actionRow_custom2"))->click();
    EXPECT_TRUE(picker->isCustomEntryShown());
    // The text field takes the focus as soon as the entry starts to show.
    EXPECT_EQ(picker->focusWidget(), picker->customTextField());
    const int full = entry->sizeHint().height();
    ASSERT_GT(full, 20);
    const auto heightAfter = [&](int ms) {
        animations.advanceBy(ms);
        QCoreApplication::processEvents();
        return entry->height();
    };
    // The height starts at 0 or 1 when the animation starts.
    EXPECT_LE(heightAfter(0), 1);
    const int halfway = heightAfter(100);
    // Easing out, the first half of the 200 ms covers more than three quarters of the height.
    EXPECT_GT(halfway, full * 3 / 4);
    EXPECT_LT(halfway, full);
    EXPECT_EQ(heightAfter(100), full);
    // The dialog keeps its fixed size while the entry grows, so the list above shrinks to make
    // room.
    EXPECT_EQ(picker->size(), QSize(QuickActionPickerDialog::kWidth, QuickActionPickerDialog::kHeight));
    picker->reject();
    ASSERT_TRUE(test::waitFor(closed));

    // A picker opened on a custom kind shows the entry whole from the start.
    store.updateAction(0, Q::custom1);
    closed = bar->showPicker(0);
    QCoreApplication::processEvents();
    picker = openPicker();
    ASSERT_TRUE(picker);
    // Opened on custom1, the entry is visible at its full hint height without any animation step.
    EXPECT_TRUE(picker->customTextEntry()->isVisible());
    EXPECT_EQ(picker->customTextEntry()->height(), picker->customTextEntry()->sizeHint().height());
    picker->reject();
    ASSERT_TRUE(test::waitFor(closed));
}
