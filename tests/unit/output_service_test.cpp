/*
 * Drives OutputService against recording fakes for text injection and window handling, with the
 * clock held at a fixed time. Each job is queued on the shared InjectionCoordinator and reads its
 * text and pace through callbacks. Failures go to the one handler passed to run, and the fixture
 * gathers the reasons given to it. The tests cover when the text is read, which backend call each
 * kind makes, how failures are handled and how a target window is brought forward.
 */
#include "services/output_service.h"

#include "platform/fake/recording_injection_backend.h"
#include "platform/fake/recording_window_backend.h"
#include "platform/injection_coordinator.h"
#include "platform/native_text_injector.h"
#include "platform/window_helper.h"

#include "support/async_wait.h"
#include "support/fake_time.h"

#include <QPromise>

#include <gtest/gtest.h>

using namespace qb;

namespace {

// Handles for our own window and for another application's window; the fixture registers kOwn as
// ours.
constexpr NativeWindow kOwn = 0x1001;
constexpr NativeWindow kNotes = 0x2002;

class OutputServiceTest : public ::testing::Test
{
protected:
    OutputServiceTest()
        : time(QDateTime(QDate(2026, 2, 6), QTime(14, 30))), window(RecordingWindowBackend::install()),
          record(RecordingInjectionBackend::install())
    {
        NativeTextInjector::reset();
        WindowHelper::setOwnWindow(kOwn);
    }
    // Undoes the constructor's global settings, so the next test starts with a reset injector, no
    // own window and an empty window backend factory.
    ~OutputServiceTest() override
    {
        NativeTextInjector::reset();
        WindowHelper::setOwnWindow(0);
        setWindowBackendFactory({});
    }

    // Text and pace are callbacks, so neither is read until the job actually runs.
    static OutputJob job(OutputJob::Kind kind, const QString& text, NativeWindow into = 0)
    {
        OutputJob j;
        j.kind = kind;
        j.text = [text] {
            return text;
        };
        j.pace = [] {
            return OutputPace{InjectionSpeed::fast, 10};
        };
        j.into = into;
        return j;
    }

    // Runs the job and gives the reasons the failure handler was given.
    QStringList run(OutputJob j)
    {
        QStringList reasons;
        QFuture<void> done =
            service.run(std::move(j), [&reasons](const QString& why) { reasons.append(why); });
        EXPECT_TRUE(test::waitFor(done));
        done.waitForFinished(); // never throws: the failure went to the handler
        return reasons;
    }

    test::ScopedTime time;
    std::shared_ptr<WindowRecord> window;
    std::shared_ptr<InjectionRecord> record;
    OutputService service{InjectionCoordinator::instance()};
};

} // namespace

TEST_F(OutputServiceTest, EachKindSendsWhatItReadsWhenItStarts)
{
    // Held behind a job still running: the text is the one of when the job starts.
    auto gate = std::make_shared<QPromise<void>>();
    gate->start();
    // Occupies the coordinator until gate finishes, so the typed job below waits in its queue.
    QFuture<void> blocker = InjectionCoordinator::instance().run([gate] { return gate->future(); });
    QString text = QStringLiteral("at the click");
    OutputJob typed;
    typed.text = [&text] {
        return text;
    };
    QFuture<void> queued = service.run(std::move(typed), {});
    // Changed after queuing but before the job starts; the recorded call carries this later text.
    text = QStringLiteral("when it runs");
    gate->finish();
    ASSERT_TRUE(test::waitFor(queued));
    ASSERT_EQ(record->calls.size(), 1);
    EXPECT_EQ(record->calls[0].text, "when it runs");

    struct Case
    {
        OutputJob::Kind kind;
        QString text;
        QStringList calls;
    };
    const QList<Case> cases = {
        {OutputJob::Kind::text, "abc", {"TypeText"}},
        {OutputJob::Kind::text, "{{undo}}", {"SendUndoKeystroke"}},
        {OutputJob::Kind::text, "", {}},
        {OutputJob::Kind::undo, "ignored", {"SendUndoKeystroke"}},
        {OutputJob::Kind::buttonOutput, "plain", {"TypeText"}},
    };
    for (const Case& c : cases) {
        record->clear();
        EXPECT_EQ(run(job(c.kind, c.text)), QStringList()) << c.text.toStdString();
        EXPECT_EQ(record->names(), c.calls) << c.text.toStdString();
    }
}

TEST_F(OutputServiceTest, FailuresReachTheOneHandlerAndTheQueueGoesOn)
{
    record->succeed = false;
    EXPECT_EQ(run(job(OutputJob::Kind::text, "abc")).size(), 1);
    // With the backend failing, the text job gives one reason and the undo job the fixed reason
    // checked here.
    EXPECT_EQ(run(job(OutputJob::Kind::undo, "")), QStringList{"the undo keystroke did not go out"});
    record->succeed = true;
    record->clear();
    // Earlier failures do not stop the queue: the next job still runs and types.
    EXPECT_EQ(run(job(OutputJob::Kind::text, "next")), QStringList());
    EXPECT_EQ(record->names(), QStringList{"TypeText"});
    // No handler given: the failure is only logged.
    record->succeed = false;
    QFuture<void> unheard = service.run(job(OutputJob::Kind::text, "x"), {});
    EXPECT_TRUE(test::waitFor(unheard));
}

TEST_F(OutputServiceTest, IntoAWindowBringsItForwardAndNeverTypesIntoOurs)
{
    window->foreground = kNotes;
    EXPECT_EQ(run(job(OutputJob::Kind::text, "summary", kNotes)), QStringList());
    EXPECT_EQ(window->count("SetForeground"), 1);
    // Between bringing the target forward and typing, the service waits exactly kHandOverMs once,
    // as the fake scheduler records.
    EXPECT_EQ(time.scheduler.waits, QList<int>{OutputService::kHandOverMs});
    EXPECT_EQ(record->names(), QStringList{"TypeText"});

    // The window manager kept ours in front: nothing typed, the failure reported.
    record->clear();
    window->foreground = kOwn;
    // The foreground change is refused while ours stays in front, so typing is refused rather than
    // going into our own window.
    window->foregroundRefused = true;
    EXPECT_EQ(run(job(OutputJob::Kind::text, "summary", kNotes)), QStringList{"our own window is in front"});
    EXPECT_TRUE(record->calls.isEmpty());
}
