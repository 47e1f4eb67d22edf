/*
 * Tests the window mode manager and the window helper against a recording backend that logs native
 * calls and holds a fake style, foreground window, rectangle and DPI. The fixture installs that
 * backend, resets the manager's singleton and hands kOwn over as our window, and its destructor
 * undoes all three so the next test starts from nothing. Tests drive view and edit switches,
 * keyboard-focus jobs and geometry calls. They then check which calls the record logged, which
 * styles were written, whether the manager is in edit mode and which window ended up in front.
 * Table-driven tests reset the manager and clear the record on every row because both keep state
 * between rows.
 */
#include "platform/fake/recording_window_backend.h"
#include "platform/window_helper.h"
#include "platform/window_mode_manager.h"

#include "support/async_wait.h"

#include <QVariant>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

using namespace qb;

namespace {

using namespace qb::window_style;

constexpr std::intptr_t kOther = 0x100; // a style bit the modes must leave alone
// Our own native window; the focus cases compare the foreground with it to tell our window from
// another program's.
constexpr NativeWindow kOwn = 0x1001;

// The recording backend, a fresh manager, and kOwn handed over as the root window does.
class WindowModeTest : public ::testing::Test
{
protected:
    // record is set in the initializer list, so the recording backend is in place before the body
    // resets the manager and hands over the window.
    WindowModeTest() : record(RecordingWindowBackend::install())
    {
        WindowModeManager::reset();
        WindowHelper::setOwnWindow(kOwn);
    }
    // Runs the constructor's steps in reverse; setWindowBackendFactory({}) undoes the install done
    // in the constructor.
    ~WindowModeTest() override
    {
        WindowModeManager::reset();
        WindowHelper::setOwnWindow(0);
        setWindowBackendFactory({});
    }

    WindowModeManager& manager() { return WindowModeManager::instance(); }

    // Shared with the installed backend: tests set style, foreground, rect, dpi and the focus
    // flags on it as the native state, and read calls and writtenStyles afterwards.
    std::shared_ptr<WindowRecord> record;
};

// One action in a case's step list; windowAppears hands kOwn over part-way through, as when the
// native window exists only after a mode was chosen.
enum class Step
{
    edit,
    view,
    forceView,
    windowAppears
};

// A style is read and written only when the mode really changes or view mode is forced; for
// example, edit then view twice gives two reads and two writes, because the second view finds view
// mode already set.
TEST_F(WindowModeTest, ModeSwitchesReadAndWriteTheStyleOnlyWhenTheModeChanges)
{
    struct Case
    {
        const char* name;
        bool windowExists;
        std::vector<Step> steps;
        int reads;
        std::vector<std::intptr_t> written;
        bool editModeAfter;
    };
    // Expected writes from the starting style kOther | kNoActivate | kTransparent | kAppWindow:
    // view keeps kNoActivate, edit drops it, both drop kTransparent and keep kOther and
    // kAppWindow.
    const std::intptr_t viewStyle = kOther | kNoActivate | kAppWindow;
    const std::intptr_t editStyle = kOther | kAppWindow;
    // In "window handed over later" the edit with no window only sets the flag, so the view after
    // the window appears is still a real change and reads and writes once.
    const Case cases[] = {
        {"view without force in view mode", true, {Step::view}, 0, {}, false},
        {"view with force in view mode", true, {Step::forceView}, 1, {viewStyle}, false},
        {"forced twice writes twice",
         true,
         {Step::forceView, Step::forceView},
         2,
         {viewStyle, viewStyle},
         false},
        {"edit twice", true, {Step::edit, Step::edit}, 1, {editStyle}, true},
        {"edit then view", true, {Step::edit, Step::view}, 2, {editStyle, viewStyle}, false},
        {"edit then view twice",
         true,
         {Step::edit, Step::view, Step::view},
         2,
         {editStyle, viewStyle},
         false},
        {"edit without a window still sets the flag", false, {Step::edit}, 0, {}, true},
        {"window handed over later",
         false,
         {Step::edit, Step::windowAppears, Step::view},
         1,
         {viewStyle},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The manager is a singleton and the record accumulates calls, so both start over for
        // every row.
        WindowModeManager::reset();
        record->clear();
        WindowHelper::setOwnWindow(c.windowExists ? kOwn : 0);
        // Transparent is cleared by both modes.
        record->style = kOther | kNoActivate | kTransparent | kAppWindow;
        for (Step step : c.steps) {
            switch (step) {
            case Step::edit:
                manager().enableEditMode();
                break;
            case Step::view:
                manager().enableViewMode();
                break;
            case Step::forceView:
                manager().enableViewMode(true);
                break;
            case Step::windowAppears:
                WindowHelper::setOwnWindow(kOwn);
                break;
            }
        }
        // count() tallies logged calls by name; reads is how many times the style was fetched from
        // the window.
        EXPECT_EQ(record->count(QStringLiteral("ReadStyle")), c.reads);
        // The recorded styles are copied into a std::vector so they compare directly with the
        // row's written list, in order.
        EXPECT_EQ(std::vector<std::intptr_t>(record->writtenStyles.begin(), record->writtenStyles.end()),
                  c.written);
        EXPECT_EQ(manager().isEditMode(), c.editModeAfter);
    }
}

// Each mode switch, geometry call and DPI query is checked to go to the last window handed over,
// not the one from the fixture.
TEST_F(WindowModeTest, ModesAndGeometryWorkOnTheWindowLastHandedOver)
{
    // The root window's native window was replaced: both follow the new one.
    constexpr NativeWindow kReplaced = 0x1003;
    WindowHelper::setOwnWindow(kReplaced);
    manager().enableEditMode();
    EXPECT_EQ(record->lastWindow, kReplaced);
    WindowHelper::setBounds(1, 2, 300, 400);
    EXPECT_EQ(record->lastWindow, kReplaced);
    // Even the DPI query goes to the replaced window, as lastWindow shows.
    EXPECT_DOUBLE_EQ(WindowHelper::getDpiScale(), 1.0);
    EXPECT_EQ(record->lastWindow, kReplaced);

    // Once the window has gone, nothing is sent to it.
    WindowHelper::setOwnWindow(0);
    // Cleared here so the empty-call check below sees only what happened after the window was
    // taken away.
    record->clear();
    manager().enableViewMode();
    WindowHelper::setBounds(1, 2, 300, 400);
    // With no window the bounds read as zero; the empty call list below shows this happens without
    // asking the backend.
    EXPECT_EQ(WindowHelper::getWindowBounds().width, 0);
    // On failure the joined call names are printed, showing what still reached the backend.
    EXPECT_TRUE(record->calls.isEmpty()) << record->calls.join(' ').toStdString();
    EXPECT_FALSE(manager().isEditMode());
}

// How a row's job or focus request behaves: focusThrows makes the backend's focus request throw,
// focusRefused makes it deny the focus.
enum class Job
{
    succeeds,
    fails,
    throws,
    focusThrows,
    focusRefused
};

// Whatever the job does, it runs in edit mode with kNoActivate cleared, and afterwards the manager
// is back in view mode with the earlier window in front again.
TEST_F(WindowModeTest, KeyboardFocusJobFromViewModeAlwaysEndsInViewModeWithTheFocusGivenBack)
{
    struct Case
    {
        const char* name;
        Job job;
        bool jobRuns;
        QString error; // empty: the job's result 42 is given
    };
    const Case cases[] = {
        {"job succeeds", Job::succeeds, true, {}},
        {"job's future fails", Job::fails, true, QStringLiteral("job failed")},
        {"job throws", Job::throws, true, QStringLiteral("job threw")},
        {"focus request fails", Job::focusThrows, false, QStringLiteral("focus request failed")},
        {"focus refused still runs the job", Job::focusRefused, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowModeManager::reset();
        record->clear();
        // Another window is in front before the job; each row expects it back in front at the end.
        record->foreground = 0x2002;
        record->focusThrows = c.job == Job::focusThrows;
        record->focusGranted = c.job != Job::focusRefused;
        // Forced view mode gives every row the same starting style with kNoActivate set, whatever
        // the previous row left behind.
        manager().enableViewMode(true);

        bool ran = false;
        bool editDuringJob = false;
        // The job notes whether it ran and whether, at that moment, the manager was in edit mode
        // and the style had kNoActivate cleared.
        QFuture<int> result = manager().withKeyboardFocus([&]() -> QFuture<int> {
            ran = true;
            editDuringJob = manager().isEditMode() && (record->style & kNoActivate) == 0;
            if (c.job == Job::fails) {
                return failedFuture<int>(std::make_exception_ptr(Error(QStringLiteral("job failed"))));
            }
            if (c.job == Job::throws) {
                throw Error(QStringLiteral("job threw"));
            }
            return readyFuture(42);
        });
        // waitFor returns false if the future does not finish; ASSERT then ends the row instead of
        // reading an unfinished result.
        ASSERT_TRUE(test::waitFor(result));

        EXPECT_EQ(ran, c.jobRuns);
        // The two flags match in each row: whenever the job runs, including after a refused focus,
        // it runs in edit mode.
        EXPECT_EQ(editDuringJob, c.jobRuns);
        if (c.error.isEmpty()) {
            EXPECT_EQ(result.result(), 42);
        } else {
            // waitForFinished rethrows the exception held by the future, which is how the error
            // reaches the catch; reaching ADD_FAILURE means the future finished without one.
            try {
                result.waitForFinished();
                ADD_FAILURE() << "no error given";
            } catch (const Error& e) {
                EXPECT_EQ(e.message(), c.error);
            }
        }
        // The end state is the same in all five rows, including the one where the focus request
        // threw and the job never ran.
        EXPECT_FALSE(manager().isEditMode());
        EXPECT_NE(record->style & kNoActivate, 0);
        EXPECT_EQ(record->foreground, NativeWindow{0x2002});
    }
}

// Already in edit mode, the job runs with no style written, no focus requested and no foreground
// change, and edit mode is kept.
TEST_F(WindowModeTest, KeyboardFocusJobInEditModeRunsUnchangedAndStaysInEditMode)
{
    manager().enableEditMode();
    record->clear();
    QFuture<void> done = manager().withKeyboardFocus([] { return readyFuture(); });
    ASSERT_TRUE(test::waitFor(done));
    EXPECT_TRUE(manager().isEditMode());
    EXPECT_TRUE(record->writtenStyles.isEmpty());
    EXPECT_EQ(record->count(QStringLiteral("RequestFocus")), 0);
    EXPECT_EQ(record->count(QStringLiteral("SetForeground")), 0);
}

// The job brings another window forward; the manager leaves it there instead of restoring 0x2002,
// so no SetForeground is made.
TEST_F(WindowModeTest, FocusIsNotTakenBackFromAWindowTheUserChoseDuringTheJob)
{
    record->foreground = 0x2002;
    QFuture<void> done = manager().withKeyboardFocus([this] {
        record->foreground = 0x3003;
        return readyFuture();
    });
    ASSERT_TRUE(test::waitFor(done));
    EXPECT_EQ(record->foreground, NativeWindow{0x3003});
    EXPECT_EQ(record->count(QStringLiteral("SetForeground")), 0);
    EXPECT_FALSE(manager().isEditMode());
}

// A dialog of ours is still named as the front window when it has just closed, maybe without its
// native window by then; the focus goes back all the same.
TEST_F(WindowModeTest, FocusGoesBackWhenADialogOfOursIsStillInFront)
{
    // The dialog gets a native id from create() and stores it in kNativeWindowProperty; in the
    // second row the native window is destroyed, leaving only the property to mark the id as ours.
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed);
        record->clear();
        QWindow dialog;
        dialog.create();
        // winId is only nonzero once the native window exists; the assertion keeps the row from
        // running with id 0.
        const auto dialogWindow = static_cast<NativeWindow>(dialog.winId());
        ASSERT_NE(dialogWindow, 0u);
        dialog.setProperty(kNativeWindowProperty, QVariant::fromValue<qulonglong>(dialogWindow));
        if (destroyed) {
            dialog.destroy();
        }
        record->foreground = 0x2002;
        QFuture<void> done = manager().withKeyboardFocus([&] {
            // Our dialog's id is in front when the job ends; since it is ours, the earlier window
            // is still restored with exactly one SetForeground.
            record->foreground = dialogWindow;
            return readyFuture();
        });
        ASSERT_TRUE(test::waitFor(done));
        EXPECT_EQ(record->foreground, NativeWindow{0x2002});
        EXPECT_EQ(record->count(QStringLiteral("SetForeground")), 1);
    }
}

// While the job's future is unfinished the manager stays in edit mode; the returned future
// finishes only after the promise does and carries the job's result.
TEST_F(WindowModeTest, AJobStillRunningKeepsEditModeUntilItEnds)
{
    QPromise<QString> pending;
    pending.start();
    QFuture<QString> result = manager().withKeyboardFocus([&] { return pending.future(); });
    // One pass of the event loop lets any queued continuation run, showing that edit mode is not
    // left early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(manager().isEditMode());
    EXPECT_FALSE(result.isFinished());
    pending.addResult(QStringLiteral("picked"));
    pending.finish();
    ASSERT_TRUE(test::waitFor(result));
    EXPECT_EQ(result.result(), QStringLiteral("picked"));
    EXPECT_FALSE(manager().isEditMode());
}

// Same fixture under another name, grouping the helper's geometry, DPI and foreground tests.
class WindowHelperTest : public WindowModeTest
{
};

// The record's rect is left, top, right, bottom: width 379 - (-10) = 389, height 816 - 20 = 796,
// and x, y are the top-left corner.
TEST_F(WindowHelperTest, BoundsAreHeightWidthXYOfTheOuterRectangle)
{
    record->rect = {-10, 20, 379, 816};
    const WindowBounds bounds = WindowHelper::getWindowBounds();
    EXPECT_EQ(bounds.height, 796);
    EXPECT_EQ(bounds.width, 389);
    EXPECT_EQ(bounds.x, -10);
    EXPECT_EQ(bounds.y, 20);

    WindowHelper::setBounds(5, 6, 400, 700);
    // setBounds passes x, y, width and height through to SetWindowPos unchanged.
    EXPECT_EQ(record->setPos, (QList<int>{5, 6, 400, 700}));
}

// With no window the bounds are zero, no rectangle query or move reaches the backend, and the
// scale falls back to 1.0.
TEST_F(WindowHelperTest, WithoutAWindowBoundsAreZeroAndNothingMoves)
{
    WindowHelper::setOwnWindow(0);
    record->rect = {1, 2, 3, 4};
    const WindowBounds bounds = WindowHelper::getWindowBounds();
    EXPECT_EQ(bounds.height + bounds.width + bounds.x + bounds.y, 0);
    WindowHelper::setBounds(5, 6, 400, 700);
    EXPECT_EQ(record->count(QStringLiteral("WindowRect")), 0);
    EXPECT_EQ(record->count(QStringLiteral("SetWindowPos")), 0);
    EXPECT_DOUBLE_EQ(WindowHelper::getDpiScale(), 1.0);
}

TEST_F(WindowHelperTest, DpiScaleIsDpiOver96)
{
    struct Case
    {
        unsigned dpi;
        double scale;
    };
    const Case cases[] = {{96, 1.0}, {144, 1.5}, {192, 2.0}, {120, 1.25}, {0, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        record->dpi = c.dpi;
        EXPECT_DOUBLE_EQ(WindowHelper::getDpiScale(), c.scale);
    }
}

TEST_F(WindowHelperTest, ForegroundWindowIsReadAndRestored)
{
    record->foreground = 0x4004;
    const NativeWindow front = WindowHelper::getForegroundWindow();
    record->foreground = 0x5005;
    // setForegroundWindow returns 1 when it brings the saved window forward and 0 for the null
    // handle.
    EXPECT_EQ(WindowHelper::setForegroundWindow(front), 1);
    EXPECT_EQ(WindowHelper::getForegroundWindow(), NativeWindow{0x4004});
    EXPECT_EQ(WindowHelper::setForegroundWindow(0), 0);
}

} // namespace

// Leaving edit mode gives the keyboard focus back to the other program's window that was in front
// when edit mode began, so the next click on a button types there.
TEST_F(WindowModeTest, LeavingEditModeGivesTheFocusBackToTheWindowFromBefore)
{
    // kWriter is the other program's window in front when edit mode begins; kElsewhere is a window
    // the user moves to during edit mode.
    constexpr NativeWindow kWriter = 0x2002;
    constexpr NativeWindow kElsewhere = 0x3003;
    struct Case
    {
        const char* name;
        NativeWindow frontAtBegin;
        NativeWindow frontAtEnd;
        bool writerClosed;
        bool forced;
        NativeWindow frontAfter;
    };
    // The focus goes back only when the window from the start was another program's, it is still
    // open, and the front at the end is ours or none; the "user went to another program" row keeps
    // kElsewhere with no SetForeground.
    const Case cases[] = {
        {"our window in front at the end", kWriter, kOwn, false, false, kWriter},
        {"no window in front at the end", kWriter, 0, false, false, kWriter},
        {"forced view mode leaves edit mode too", kWriter, kOwn, false, true, kWriter},
        {"the writer's window has closed", kWriter, kOwn, true, false, kOwn},
        {"the user went to another program", kWriter, kElsewhere, false, false, kElsewhere},
        {"our window was in front already", kOwn, kOwn, false, false, kOwn},
        {"nothing was in front", 0, kOwn, false, false, kOwn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowModeManager::reset();
        record->clear();
        // Emptied on each row so a writer closed in one row is open again in the next.
        record->closedWindows.clear();
        record->foreground = c.frontAtBegin;
        manager().enableEditMode();
        record->foreground = c.frontAtEnd;
        if (c.writerClosed) {
            record->closedWindows.append(kWriter);
        }
        manager().enableViewMode(c.forced);
        EXPECT_EQ(record->foreground, c.frontAfter);
        // Exactly one SetForeground when the expected front differs from the front at the end,
        // none otherwise.
        EXPECT_EQ(record->count(QStringLiteral("SetForeground")), c.frontAfter == c.frontAtEnd ? 0 : 1);
        EXPECT_FALSE(manager().isEditMode());
    }

    // View mode at start-up, without edit mode before it, moves no focus.
    WindowModeManager::reset();
    // Without an earlier edit mode there is no saved window, so even forced view mode moves no
    // focus.
    record->clear();
    record->foreground = kOwn;
    manager().enableViewMode(true);
    EXPECT_EQ(record->count(QStringLiteral("SetForeground")), 0);
}
