#include "updates/daily_update_check.h"

#include "services/preference_keys.h"
#include "services/preference_store.h"
#include "support/fake_time.h"
#include "support/update_server_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qb;
using namespace std::chrono_literals;
using qb::test::TestResponse;
using qb::test::UpdateServerTest;
using qb::test::waitUntil;

namespace {

const QDateTime kStart(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

QByteArray feedOf(const QString& shortVersion)
{
    return QStringLiteral("<rss><item><enclosure sparkle:os=\"windows\" sparkle:shortVersionString=\"%1\" "
                          "url=\"https://quillbeam.app/Q.exe\" /></item></rss>")
        .arg(shortVersion)
        .toUtf8();
}

class DailyUpdateCheckTest : public UpdateServerTest
{
protected:
    DailyUpdateCheckTest() { Clock::setCurrent(&clock); }
    ~DailyUpdateCheckTest() override { Clock::setCurrent(nullptr); }

    void SetUp() override
    {
        UpdateServerTest::SetUp();
        server.respond(QStringLiteral("/appcast.xml"), TestResponse{200, feedOf(QStringLiteral("1.5"))});
    }

    std::shared_ptr<PreferenceStore> store()
    {
        return PreferenceStore::open(folder.filePath("preferences.json"));
    }

    // A program start over the preference file as it is now.
    std::unique_ptr<DailyUpdateCheck> startProgram()
    {
        DailyUpdateCheck::Collaborators c{store(), [this] {
                                              return serverCollaborators();
                                          }};
        auto daily = std::make_unique<DailyUpdateCheck>(std::move(c));
        daily->onUpdateFound = [this](const QString& version) {
            found.append(version);
        };
        daily->start();
        return daily;
    }

    // Lets the clock run on by one wait of the given length; gives whether such a wait was armed.
    bool pass(std::chrono::milliseconds wait)
    {
        clock.advanceMs(wait.count());
        return scheduler.pass(wait) >= 1;
    }

    int feedRequests() const
    {
        return static_cast<int>(server.requests.count(QStringLiteral("/appcast.xml")));
    }

    qb::test::ManualClock clock{kStart};
    QTemporaryDir folder;
    QStringList found;
};

TEST_F(DailyUpdateCheckTest, AFirstStartChecksSoonAfterAndThenOnceADay)
{
    auto daily = startProgram();
    EXPECT_TRUE(daily->isEnabled());
    EXPECT_EQ(daily->nextCheck(), kStart.addSecs(5 * 60));
    EXPECT_EQ(feedRequests(), 0);

    ASSERT_TRUE(pass(5min));
    ASSERT_TRUE(waitUntil([&] { return !found.isEmpty(); }));
    EXPECT_EQ(found, QStringList{QStringLiteral("1.5")});
    EXPECT_EQ(feedRequests(), 1);
    EXPECT_EQ(store()->stringValue(PreferenceKeys::lastUpdateCheck),
              kStart.addSecs(5 * 60).toString(Qt::ISODateWithMs));

    // The next day, checked by the hour so that a machine that slept catches up when it wakes.
    for (int hour = 1; hour < 24; ++hour) {
        ASSERT_TRUE(pass(1h)) << hour;
    }
    EXPECT_EQ(feedRequests(), 1);
    ASSERT_TRUE(pass(1h));
    ASSERT_TRUE(waitUntil([&] { return found.size() == 2; }));
    EXPECT_EQ(feedRequests(), 2);
}

TEST_F(DailyUpdateCheckTest, TheNextDayIsCheckedEvenBeforeTheEndedCheckIsCleanedUp)
{
    // A feed address that is refused at once: each check ends inside the call that starts it, and
    // the event loop never runs to delete it before the next one falls due.
    int checksStarted = 0;
    DailyUpdateCheck::Collaborators c{store(), [this, &checksStarted] {
                                          ++checksStarted;
                                          UpdateService::Collaborators made = serverCollaborators();
                                          made.feedUrl.setScheme(QStringLiteral("http"));
                                          return made;
                                      }};
    DailyUpdateCheck daily(std::move(c));
    daily.start();
    ASSERT_TRUE(pass(5min));
    EXPECT_EQ(checksStarted, 1);
    for (int day = 1; day <= 3; ++day) {
        for (int hour = 0; hour < 24; ++hour) {
            ASSERT_TRUE(pass(1h)) << day << " " << hour;
        }
        EXPECT_EQ(checksStarted, 1 + day) << day;
        EXPECT_EQ(daily.lastCheck(), kStart.addSecs(5 * 60).addDays(day)) << day;
    }
}

TEST_F(DailyUpdateCheckTest, ARestartWaitsForTheRestOfTheDay)
{
    struct Case
    {
        const char* what;
        std::optional<QString> stored;
        QDateTime next;
    };
    const QList<Case> cases{
        {"checked two hours ago", kStart.addSecs(-2 * 3600).toString(Qt::ISODateWithMs),
         kStart.addSecs(22 * 3600)},
        {"checked a day and more ago", kStart.addDays(-3).toString(Qt::ISODateWithMs),
         kStart.addSecs(5 * 60)},
        {"checked a minute ago", kStart.addSecs(-60).toString(Qt::ISODateWithMs),
         kStart.addSecs(24 * 3600 - 60)},
        // The clock was set back: the stored time does not postpone the check.
        {"checked tomorrow", kStart.addDays(1).toString(Qt::ISODateWithMs), kStart.addSecs(5 * 60)},
        {"a time that does not read", QStringLiteral("soon"), kStart.addSecs(5 * 60)},
        {"never checked", std::nullopt, kStart.addSecs(5 * 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = store();
        if (c.stored) {
            file->setString(PreferenceKeys::lastUpdateCheck, *c.stored);
        } else {
            file->remove(PreferenceKeys::lastUpdateCheck);
        }
        auto daily = startProgram();
        EXPECT_EQ(daily->nextCheck(), c.next);
    }

    // Two hours after a check, a restart checks 22 hours later and not before.
    store()->setString(PreferenceKeys::lastUpdateCheck,
                       kStart.addSecs(-2 * 3600).toString(Qt::ISODateWithMs));
    auto daily = startProgram();
    for (int hour = 1; hour < 22; ++hour) {
        ASSERT_TRUE(pass(1h)) << hour;
    }
    EXPECT_EQ(daily->lastCheck(), kStart.addSecs(-2 * 3600));
    ASSERT_TRUE(pass(1h));
    EXPECT_EQ(daily->lastCheck(), kStart.addSecs(22 * 3600));
    ASSERT_TRUE(waitUntil([&] { return feedRequests() == 1; }));
}

TEST_F(DailyUpdateCheckTest, TheChoiceIsKeptAndSwitchedOffNothingIsChecked)
{
    {
        auto daily = startProgram();
        daily->setEnabled(false);
        EXPECT_EQ(daily->nextCheck(), std::nullopt);
        // The wait armed before the choice ends without a check.
        EXPECT_TRUE(pass(5min));
        EXPECT_EQ(daily->lastCheck(), std::nullopt);
    }
    EXPECT_EQ(store()->boolValue(PreferenceKeys::autoUpdateCheck), false);

    auto daily = startProgram();
    EXPECT_FALSE(daily->isEnabled());
    EXPECT_EQ(daily->nextCheck(), std::nullopt);
    // Switched on again, it is due at once when the start delay is over.
    clock.advanceMs(10 * 60 * 1000);
    daily->setEnabled(true);
    ASSERT_TRUE(waitUntil([&] { return feedRequests() == 1; }));
    EXPECT_EQ(store()->boolValue(PreferenceKeys::autoUpdateCheck), true);
}

TEST_F(DailyUpdateCheckTest, AFailedCheckIsNotRepeatedWithinTheDay)
{
    server.respond(QStringLiteral("/appcast.xml"), TestResponse{500});
    auto daily = startProgram();
    ASSERT_TRUE(pass(5min));
    ASSERT_TRUE(waitUntil([&] { return feedRequests() == 1; }));
    EXPECT_TRUE(found.isEmpty());
    EXPECT_EQ(daily->nextCheck(), kStart.addSecs(5 * 60 + 24 * 3600));
}

} // namespace
