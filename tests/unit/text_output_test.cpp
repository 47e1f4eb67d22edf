/*
 * Tests TextOutput::send, InjectionSpeed, the InjectionCoordinator job queue and
 * NativeTextInjector::pasteImage against the RecordingInjectionBackend that the fixture installs,
 * which records each backend call with its name, text and delay. ScopedTime fixes the clock so
 * date variables expand the same way on every run, and its scheduler records the waits a sequence
 * asks for. The clipboard variable reads the fixture's own clipboard field. The fixture's send
 * helper turns a job's exception into its message, so each case compares a plain string, with ""
 * meaning success.
 */
#include "platform/fake/recording_injection_backend.h"
#include "platform/injection_coordinator.h"
#include "platform/native_text_injector.h"
#include "services/text_output.h"
#include "stores/settings_state.h"
#include "variables_system/variables_system.h"

#include "support/async_wait.h"
#include "support/fake_time.h"

#include <QPromise>

#include <gtest/gtest.h>

using namespace qb;

namespace {

class TextOutputTest : public ::testing::Test
{
protected:
    TextOutputTest()
        : time(QDateTime(QDate(2026, 2, 6), QTime(14, 30))), record(RecordingInjectionBackend::install())
    {
        // The reader captures this fixture, so the destructor must swap it out before the fixture
        // is gone.
        VariablesSystem::setClipboardReader([this] { return clipboard; });
    }
    ~TextOutputTest() override
    {
        VariablesSystem::setClipboardReader([] { return std::optional<QString>(); });
    }

    // Sends and reports the error text, or "" on success.
    QString send(const QString& output, InjectionSpeed speed = InjectionSpeed::automatic, double autoMs = 10)
    {
        QFuture<void> f = TextOutput::send(output, {speed, autoMs});
        // waitFor must first see the job end; waitForFinished then rethrows any exception the job
        // stored.
        EXPECT_TRUE(test::waitFor(f));
        try {
            f.waitForFinished();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    test::ScopedTime time;
    std::shared_ptr<InjectionRecord> record;
    std::optional<QString> clipboard;
};

} // namespace

TEST_F(TextOutputTest, UndoMarkerAndEmptyResults)
{
    struct Case
    {
        const char* output;
        QStringList calls;
        QString text;
    };
    // "{{undo}}" alone sends only the undo keystroke; next to any other text, the marker is
    // dropped and the rest is typed. An unset clipboard or an empty output makes no backend call.
    const Case cases[] = {
        {"{{undo}}", {"SendUndoKeystroke"}, ""},
        {" {{undo}}", {"TypeText"}, " "},
        {"ab{{undo}}", {"TypeText"}, "ab"},
        {"a{{undo}}b", {"TypeText"}, "ab"},
        {"{{clipboard}}", {}, ""},
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        record->clear();
        EXPECT_EQ(send(QString::fromUtf8(c.output)), "") << c.output;
        EXPECT_EQ(record->names(), c.calls) << c.output;
        if (!c.text.isEmpty()) {
            EXPECT_EQ(record->calls.value(0).text, c.text) << c.output;
        }
    }
}

TEST_F(TextOutputTest, SpeedChoosesTypingOrPasting)
{
    struct Case
    {
        InjectionSpeed speed;
        QString text;
        double autoMs;
        const char* call;
        int delay;
    };
    const QString twenty(20, QLatin1Char('x'));
    // In automatic mode, 20 characters are typed at the automatic delay and 21 are pasted; 10.9 ms
    // becomes a 10 ms delay, instant always pastes, and fast types even 40 characters at its fixed
    // delay.
    const Case cases[] = {
        {InjectionSpeed::automatic, twenty, 10, "TypeText", 10},
        {InjectionSpeed::automatic, twenty + "y", 10, "PasteText", 0},
        {InjectionSpeed::automatic, "short", 10.9, "TypeText", 10},
        {InjectionSpeed::automatic, "short", 0, "TypeText", 0},
        {InjectionSpeed::instant, "a", 10, "PasteText", 0},
        {InjectionSpeed::fast, twenty + twenty, 10, "TypeText", InjectionSpeed::fastDelayMs},
        {InjectionSpeed::typewriter, "a", 10, "TypeText", 50},
    };
    for (const Case& c : cases) {
        record->clear();
        EXPECT_EQ(send(c.text, c.speed, c.autoMs), "");
        ASSERT_EQ(record->calls.size(), 1);
        EXPECT_EQ(record->calls[0].name, c.call) << c.speed.label().toStdString() << " " << c.text.size();
        EXPECT_EQ(record->calls[0].delayMs, c.delay);
        EXPECT_EQ(record->calls[0].text, c.text);
    }
    // The length that counts is the expanded one: "{{date}}" is 8 characters, "Feb 6, 2026" 11.
    record->clear();
    // 16 raw characters expand to 22, past the 20-character limit, so the text is pasted.
    EXPECT_EQ(send("{{date}}{{date}}"), "");
    EXPECT_EQ(record->names(), QStringList{"PasteText"});

    // The settings record carries the speed and the automatic delay.
    record->clear();
    SettingsState settings = SettingsState::defaults().copyWith(
        {.injectionSpeed = InjectionSpeed::automatic, .autoTypingSpeedMS = 33.7});
    QFuture<void> f = TextOutput::send("abc", settings.outputPace());
    ASSERT_TRUE(test::waitFor(f));
    ASSERT_EQ(record->calls.size(), 1);
    EXPECT_EQ(record->calls[0].delayMs, 33);
}

TEST(InjectionSpeedTest, LabelsAndStoredForms)
{
    QStringList labels;
    for (InjectionSpeed s : InjectionSpeed::values()) {
        labels.append(s.label());
        // Each label parses back to its speed; parsing ignores case, and unknown or empty text
        // gives automatic.
        EXPECT_EQ(InjectionSpeed::fromString(s.label()), s);
        EXPECT_FALSE(s.description().isEmpty());
    }
    EXPECT_EQ(labels.join(","), "Instant,Fast,Typewriter,Auto");
    EXPECT_EQ(InjectionSpeed::fromString("TYPEWRITER"), InjectionSpeed::typewriter);
    EXPECT_EQ(InjectionSpeed::fromString("slow"), InjectionSpeed::automatic);
    EXPECT_EQ(InjectionSpeed::fromString(""), InjectionSpeed::automatic);
    EXPECT_TRUE(InjectionSpeed(InjectionSpeed::fast).description().contains("10ms"));
}

TEST_F(TextOutputTest, ReportedFailureFailsTheJob)
{
    // A backend that reports failure fails both typed text and the undo keystroke.
    record->succeed = false;
    EXPECT_NE(send("hello"), "");
    EXPECT_NE(send("{{undo}}"), "");
    // Nothing to send is not a failure.
    EXPECT_EQ(send("{{clipboard}}"), "");
}

TEST_F(TextOutputTest, MissingLibraryFailsAndIsRetriedNextTime)
{
    int attempts = 0;
    // The factory fails on each attempt, and its error text becomes the job's message; a second
    // send tries the factory again.
    setInjectionBackendFactory([&attempts](std::string& error) -> std::unique_ptr<InjectionBackend> {
        ++attempts;
        error = "keyweave.dll not found";
        return nullptr;
    });
    EXPECT_EQ(send("hello"), "keyweave.dll not found");
    EXPECT_EQ(send("again"), "keyweave.dll not found");
    EXPECT_EQ(attempts, 2);
    // Nothing to send never loads the library.
    EXPECT_EQ(send(""), "");
    EXPECT_EQ(attempts, 2);
}

TEST_F(TextOutputTest, QueueRunsJobsInOrderAndSurvivesFailures)
{
    // The shared queue starts each job only after the one before it has finished.
    auto& queue = InjectionCoordinator::instance();
    QStringList events;

    // The first job stays open until the test releases it.
    auto gate = std::make_shared<QPromise<int>>();
    gate->start();
    // The first job returns a future that stays unfinished, so the jobs behind it must wait.
    QFuture<int> first = queue.run([&events, gate] {
        events << "first started";
        return gate->future();
    });
    QFuture<void> failing = queue.run([&events]() -> QFuture<void> {
        events << "failing started";
        // This job throws before returning a future; the queue hands the error to its caller and
        // still goes on to the next job.
        throw Error("boom");
    });
    QFuture<void> third = queue.run([&events] {
        events << "third started";
        return TextOutput::send("third", {InjectionSpeed::fast, 10});
    });

    QCoreApplication::processEvents();
    EXPECT_EQ(events, QStringList{"first started"});
    // Pending counts the running job and both waiting ones.
    EXPECT_EQ(queue.pending(), 3);

    gate->addResult(7);
    gate->finish();
    ASSERT_TRUE(test::waitFor(third));
    EXPECT_EQ(first.result(), 7);
    EXPECT_THROW(failing.waitForFinished(), Error);
    third.waitForFinished();
    EXPECT_EQ(events, (QStringList{"first started", "failing started", "third started"}));
    EXPECT_EQ(record->calls.value(0).text, "third");
    EXPECT_EQ(queue.pending(), 0);
}

TEST_F(TextOutputTest, ImagePasteSequence)
{
    struct Case
    {
        const char* name;
        bool snapshotOk;
        bool writeOk;
        bool pasteOk;
        QStringList calls;
        bool result;
    };
    // Without a snapshot there is nothing to restore or mark; a failed write skips the paste but
    // still restores; a failed paste still restores and returns false.
    const Case cases[] = {
        {"normal",
         true,
         true,
         true,
         {"SnapshotClipboard", "write", "MarkClipboardWritten", "SendPasteKeystroke",
          "RestoreClipboardSnapshot"},
         true},
        {"no snapshot", false, true, true, {"SnapshotClipboard", "write", "SendPasteKeystroke"}, true},
        {"write fails", true, false, true, {"SnapshotClipboard", "write", "RestoreClipboardSnapshot"}, false},
        {"paste fails",
         true,
         true,
         false,
         {"SnapshotClipboard", "write", "MarkClipboardWritten", "SendPasteKeystroke",
          "RestoreClipboardSnapshot"},
         false},
    };
    for (const Case& c : cases) {
        record->clear();
        record->snapshotSucceeds = c.snapshotOk;
        record->succeed = c.pasteOk;
        time.scheduler.waits.clear();
        QFuture<bool> f = NativeTextInjector::instance().pasteImage([&] {
            record->calls.append({"write", {}, 0});
            return c.writeOk;
        });
        ASSERT_TRUE(test::waitFor(f)) << c.name;
        EXPECT_EQ(f.result(), c.result) << c.name;
        EXPECT_EQ(record->names(), c.calls) << c.name;
        if (c.writeOk) {
            // Whenever the write succeeds, the sequence asks for two 150 ms waits.
            EXPECT_EQ(time.scheduler.waits, (QList<int>{150, 150})) << c.name;
        }
    }
}

TEST_F(TextOutputTest, ImagePasteRestoresWhenWritingThrows)
{
    // A writer that throws still leads to a restore of the snapshot, and its exception reaches the
    // caller through the future.
    QFuture<bool> f =
        NativeTextInjector::instance().pasteImage([]() -> bool { throw Error("unreadable image"); });
    ASSERT_TRUE(test::waitFor(f));
    EXPECT_THROW(f.waitForFinished(), Error);
    EXPECT_EQ(record->names(), (QStringList{"SnapshotClipboard", "RestoreClipboardSnapshot"}));
}
