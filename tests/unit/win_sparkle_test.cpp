/*
 * Tests the WinSparkle wrapper through the UpdateLibrary factory, using a fake that records each
 * call's name, the values and callbacks passed in, and can fail chosen calls by name. Qt log
 * messages go into a static list, so a test can check the wrapper's failure lines. The fixture's
 * destructor cleans up, clears the factory and both hooks, and restores the previous handler, so
 * nothing carries over between tests. Library callbacks are fired from another thread, and their
 * hooks must run only when the main thread processes events.
 */
#include "platform/fake/recording_update_library.h"
#include "updates/update_feed.h"
#include "updates/win_sparkle.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

using namespace qb;

namespace {

// A function-local static, because a QtMessageHandler is a plain function and cannot capture the
// fixture.
QStringList& capturedLog()
{
    static QStringList lines;
    return lines;
}

void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    capturedLog().append(message);
}

class WinSparkleTest : public ::testing::Test
{
protected:
    WinSparkleTest()
    {
        capturedLog().clear();
        // The previous handler is kept so the destructor can put it back.
        m_previousHandler = qInstallMessageHandler(captureMessage);
    }
    ~WinSparkleTest() override
    {
        WinSparkle::cleanup();
        setUpdateLibraryFactory({});
        WinSparkle::onUpdateFound = nullptr;
        WinSparkle::onUpdateClosed = nullptr;
        qInstallMessageHandler(m_previousHandler);
    }

    // Matches a prefix, because failure lines end with the library's own error text.
    static bool logged(const QString& start)
    {
        for (const QString& line : capturedLog()) {
            if (line.startsWith(start)) {
                return true;
            }
        }
        return false;
    }

    // Runs a library callback on a thread of its own, as the library does.
    static void callFromLibraryThread(UpdateLibrary::Callback callback)
    {
        // Joining makes the callback finish, and post its work, before the test goes on, so hooks
        // run only at the next processEvents.
        std::thread([callback] { callback(); }).join();
    }

    QtMessageHandler m_previousHandler = nullptr;
};

TEST_F(WinSparkleTest, WithoutTheLibraryEveryOperationFailsIntoItsLog)
{
    // With no factory installed, every operation fails and logs its own prefixed line, and the
    // automatic-check query reports false.
    EXPECT_FALSE(WinSparkle::initialize(QStringLiteral("1.4.3.12")));
    EXPECT_TRUE(logged(QStringLiteral("❌ Failed to initialize WinSparkle: ")));
    WinSparkle::setUpdateCheckInterval();
    WinSparkle::setAutomaticCheckEnabled(true);
    EXPECT_FALSE(WinSparkle::getAutomaticCheckEnabled());
    WinSparkle::cleanup();
    for (const char* text :
         {"❌ Failed to set update interval: ", "❌ Failed to set automatic check: ",
          "❌ Failed to get automatic check status: ", "❌ Failed to cleanup WinSparkle: "}) {
        EXPECT_TRUE(logged(QString::fromUtf8(text))) << text;
    }

    // A fake installed with a message fails to load, and that text follows the initialize prefix.
    auto record = RecordingUpdateLibrary::install("cannot load WinSparkle.dll");
    EXPECT_FALSE(WinSparkle::initialize(QStringLiteral("1.4.3.12")));
    EXPECT_TRUE(logged(QStringLiteral("❌ Failed to initialize WinSparkle: cannot load WinSparkle.dll")));
}

TEST_F(WinSparkleTest, InitializeSetsDetailsFeedAndCallbacksBeforeStarting)
{
    auto record = RecordingUpdateLibrary::install();
    ASSERT_TRUE(WinSparkle::initialize(QStringLiteral("1.4.3.12")));
    // Details and feed are set and all three callbacks registered before win_sparkle_init, which
    // comes last.
    EXPECT_EQ(record->calls, (QStringList{"win_sparkle_set_app_details", "win_sparkle_set_appcast_url",
                                          "win_sparkle_set_did_find_update_callback",
                                          "win_sparkle_set_update_dismissed_callback",
                                          "win_sparkle_set_update_cancelled_callback", "win_sparkle_init"}));
    EXPECT_EQ(record->companyName, u"Quillbeam");
    EXPECT_EQ(record->appName, u"Quillbeam");
    EXPECT_EQ(record->version, u"1.4.3.12");
    EXPECT_EQ(record->appcastUrl, "https://quillbeam.app/appcast.xml");
    EXPECT_TRUE(record->didFindUpdate && record->updateDismissed && record->updateCancelled);

    WinSparkle::setUpdateCheckInterval();
    // The default interval is 86400 seconds, one day.
    EXPECT_EQ(record->checkInterval, 86400);
    WinSparkle::setAutomaticCheckEnabled(true);
    EXPECT_EQ(record->automaticCheck, 1);
    WinSparkle::setAutomaticCheckEnabled(false);
    EXPECT_EQ(record->automaticCheck, 0);
    EXPECT_TRUE(capturedLog().isEmpty()) << capturedLog().join('\n').toStdString();
}

TEST_F(WinSparkleTest, AutomaticCheckIsOnOnlyWhenTheLibraryAnswersOne)
{
    auto record = RecordingUpdateLibrary::install();
    ASSERT_TRUE(WinSparkle::initialize(QStringLiteral("1.0.1")));
    // Only an answer of exactly 1 counts as on. 0, 2 and -1 all read as off.
    for (const auto& [answer, expected] : {std::pair{1, true}, {0, false}, {2, false}, {-1, false}}) {
        record->automaticCheck = answer;
        EXPECT_EQ(WinSparkle::getAutomaticCheckEnabled(), expected) << answer;
    }
    record->failing.insert(QStringLiteral("win_sparkle_get_automatic_check_for_updates"));
    record->automaticCheck = 1;
    EXPECT_FALSE(WinSparkle::getAutomaticCheckEnabled());
    EXPECT_TRUE(logged(QStringLiteral("❌ Failed to get automatic check status: ")));
}

TEST_F(WinSparkleTest, AFailingStepLeavesTheLibraryUnstarted)
{
    // Initialization stops at the failing call, which is the last one recorded, and logs "<step>
    // failed".
    for (const char* step : {"win_sparkle_set_app_details", "win_sparkle_set_appcast_url",
                             "win_sparkle_set_update_cancelled_callback", "win_sparkle_init"}) {
        SCOPED_TRACE(step);
        capturedLog().clear();
        auto record = RecordingUpdateLibrary::install();
        record->failing.insert(QString::fromLatin1(step));
        EXPECT_FALSE(WinSparkle::initialize(QStringLiteral("1.0.1")));
        EXPECT_TRUE(logged(QStringLiteral("❌ Failed to initialize WinSparkle: ") + step + " failed"));
        EXPECT_EQ(record->calls.last(), QString::fromLatin1(step));

        // Nothing reaches the library until a start succeeds, and its callbacks stay closed.
        const int calls = static_cast<int>(record->calls.size());
        EXPECT_FALSE(WinSparkle::getAutomaticCheckEnabled());
        WinSparkle::setUpdateCheckInterval();
        EXPECT_EQ(record->calls.size(), calls);
        // A failure at the app details or feed step comes before any callback is registered, so
        // there may be no callback to fire.
        if (record->didFindUpdate) {
            bool found = false;
            WinSparkle::onUpdateFound = [&found] {
                found = true;
            };
            callFromLibraryThread(record->didFindUpdate);
            QCoreApplication::processEvents();
            EXPECT_FALSE(found);
        }
    }
}

TEST_F(WinSparkleTest, CallbacksRunTheirHooksLaterOnTheUserInterfaceThread)
{
    auto record = RecordingUpdateLibrary::install();
    ASSERT_TRUE(WinSparkle::initialize(QStringLiteral("1.0.1")));
    QStringList ran;
    bool onUiThread = true;
    WinSparkle::onUpdateFound = [&] {
        ran.append(QStringLiteral("found"));
        onUiThread = onUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    };
    WinSparkle::onUpdateClosed = [&] {
        ran.append(QStringLiteral("closed"));
        onUiThread = onUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    };
    // Both the dismissed and the cancelled callbacks run onUpdateClosed, and none runs before
    // processEvents.
    callFromLibraryThread(record->didFindUpdate);
    callFromLibraryThread(record->updateDismissed);
    callFromLibraryThread(record->updateCancelled);
    EXPECT_TRUE(ran.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (QStringList{"found", "closed", "closed"}));
    EXPECT_TRUE(onUiThread);

    // An unset hook is skipped.
    WinSparkle::onUpdateClosed = nullptr;
    callFromLibraryThread(record->updateCancelled);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran.size(), 3);
}

TEST_F(WinSparkleTest, CleanupClosesTheCallbacksEvenWhenTheLibraryFails)
{
    // Cleanup closes the callbacks whether or not win_sparkle_cleanup fails. A failure only adds
    // the log line.
    for (bool cleanupFails : {false, true}) {
        SCOPED_TRACE(cleanupFails);
        auto record = RecordingUpdateLibrary::install();
        ASSERT_TRUE(WinSparkle::initialize(QStringLiteral("1.0.1")));
        if (cleanupFails) {
            record->failing.insert(QStringLiteral("win_sparkle_cleanup"));
        }
        int found = 0;
        WinSparkle::onUpdateFound = [&found] {
            ++found;
        };
        // Posted before the cleanup, run after it: dropped as well.
        callFromLibraryThread(record->didFindUpdate);
        // Cleanup comes after one callback has posted its work and before the next fires, so both
        // are dropped.
        WinSparkle::cleanup();
        callFromLibraryThread(record->didFindUpdate);
        QCoreApplication::processEvents();
        EXPECT_EQ(found, 0);
        EXPECT_TRUE(record->calls.contains(QStringLiteral("win_sparkle_cleanup")));
        EXPECT_EQ(logged(QStringLiteral("❌ Failed to cleanup WinSparkle: ")), cleanupFails);
        EXPECT_FALSE(WinSparkle::getAutomaticCheckEnabled());

        // A later start works again.
        ASSERT_TRUE(WinSparkle::initialize(QStringLiteral("1.0.1")));
        callFromLibraryThread(record->didFindUpdate);
        QCoreApplication::processEvents();
        EXPECT_EQ(found, 1);
        WinSparkle::cleanup();
    }
}

} // namespace
