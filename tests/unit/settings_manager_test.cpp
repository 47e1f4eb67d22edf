/*
 * Checks SettingsManager over a preferences file in a temporary folder, with the clock fixed by a
 * ScopedTime for each test. Each test writes raw JSON, opens a manager through PreferenceStore,
 * and compares either the loaded SettingsState or the file after setters run. The tests cover
 * defaults, reading of stored values and enum strings, clamping on write, and removal of cleared
 * optional keys. They also cover behaviour when every write fails, and the unlock that five quick
 * simple-mode switches give.
 */
#include "stores/settings_manager.h"

#include "l10n/generated/app_localizations.h"
#include "services/preference_store.h"
#include "utils/json.h"

#include "support/fake_time.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qb;

namespace {

class SettingsTest : public ::testing::Test
{
protected:
    // The clock starts at a fixed morning time, so the unlock test can move it forward by exact
    // milliseconds.
    SettingsTest() : time(QDateTime(QDate(2026, 2, 6), QTime(9, 0))) {}

    QString path() const { return dir.filePath("preferences.json"); }

    // A manager over a preference file holding the given JSON object.
    std::unique_ptr<SettingsManager> managerWith(const char* storedJson)
    {
        QFile f(path());
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(storedJson);
        f.close();
        return openManager();
    }

    // Opens a manager over whatever the file holds now, without rewriting it, so a test can check
    // how its writes reload.
    std::unique_ptr<SettingsManager> openManager()
    {
        return std::make_unique<SettingsManager>(PreferenceStore::open(path()));
    }

    json::Json stored() const
    {
        QFile f(path());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return json::parse(f.readAll());
    }

    test::ScopedTime time;
    QTemporaryDir dir;
};

} // namespace

// An empty store does not take the record's default speed: the manager picks automatic, while
// SettingsState::defaults keeps instant.
TEST_F(SettingsTest, EmptyStoreGivesDefaultsButAutoSpeed)
{
    auto m = managerWith("{}");
    SettingsState expected = SettingsState::defaults();
    expected.injectionSpeed = InjectionSpeed::automatic;
    EXPECT_EQ(m->state(), expected);
    EXPECT_EQ(SettingsState::defaults().injectionSpeed, InjectionSpeed::instant);
    EXPECT_EQ(m->state().updateFeedUrl, "https://quillbeam.app/appcast.xml");
}

TEST_F(SettingsTest, StoredValuesAreReadAsTheyAre)
{
    // Keys carry a settings. prefix. The inspector side is stored as a number, and 0 reads as
    // left.
    auto m = managerWith(R"({
        "settings.fontFamily": "Arial", "settings.hoverMagnification": 0.9,
        "settings.autoBackupEnabled": false, "settings.backupInterval": "Weekly",
        "settings.backupsToRetain": 99, "settings.injectionSpeed": "Typewriter",
        "settings.autoTypingSpeedMS": 33.5, "settings.inspectorSide": 0,
        "settings.customBackupFolder": "/b", "settings.customSize1Width": 120.0,
        "settings.customSize1Height": 40.0, "settings.customSize2Width": 70.0,
        "settings.showQuickActionsBar": false, "settings.navPillScale": 1.2,
        "settings.interactiveImageWidth": 100.0, "settings.interactiveImageAspectRatio": 2.0,
        "settings.vibrantColours": true, "settings.localeCode": "zh_Hant",
        "settings.simpleMode": true, "settings.tavorinModeUnlocked": true,
        "settings.updateFeedUrl": "https://127.0.0.1:4443/feed.xml"})");
    const SettingsState& s = m->state();
    EXPECT_EQ(s.fontFamily, "Arial");
    EXPECT_DOUBLE_EQ(s.hoverMagnification, 0.9);
    EXPECT_FALSE(s.autoBackupEnabled);
    EXPECT_EQ(s.backupInterval, BackupInterval::weekly);
    EXPECT_EQ(s.backupsToRetain, 99);
    EXPECT_EQ(s.injectionSpeed, InjectionSpeed::typewriter);
    EXPECT_DOUBLE_EQ(s.autoTypingSpeedMS, 33.5);
    EXPECT_EQ(s.inspectorSide, InspectorSide::left);
    EXPECT_EQ(s.customBackupFolder, QString("/b"));
    // Slot 2 has only its width stored, so it is absent.
    EXPECT_EQ(s.customSizes, (QMap<int, CustomSize>{{1, CustomSize{40, 120}}}));
    EXPECT_FALSE(s.showQuickActionsBar);
    EXPECT_DOUBLE_EQ(s.navPillScale, 1.2);
    EXPECT_EQ(s.localeCode, QString("zh_Hant"));
    EXPECT_TRUE(s.vibrantColours && s.simpleMode && s.tavorinModeUnlocked);
    // With the unlock flag stored, the English simple-mode name reads as the unlocked name.
    EXPECT_EQ(s.simpleModeName(*lookupAppLocalizations(AppLocale{"en", {}, {}})), "Tavorin Mode");
    EXPECT_EQ(s.updateFeedUrl, "https://127.0.0.1:4443/feed.xml");
}

TEST_F(SettingsTest, EnumerationReadings)
{
    struct Case
    {
        const char* json;
        BackupInterval interval;
        InjectionSpeed speed;
        InspectorSide side;
    };
    // Enum strings are read loosely: "Manual Only" and "On Change" with spaces, "onChange", "FAST"
    // and "Instant" all match. "slow" falls back to automatic and "hourly" to manual. Any
    // inspectorSide other than 0 reads as right, and a missing side also reads as right.
    const Case cases[] = {
        {R"({"settings.backupInterval": "Manual Only", "settings.injectionSpeed": "slow", "settings.inspectorSide": 5})",
         BackupInterval::manual, InjectionSpeed::automatic, InspectorSide::right},
        {R"({"settings.backupInterval": "On Change", "settings.injectionSpeed": "FAST", "settings.inspectorSide": 1})",
         BackupInterval::onChange, InjectionSpeed::fast, InspectorSide::right},
        {R"({"settings.backupInterval": "onChange", "settings.injectionSpeed": "Instant"})",
         BackupInterval::onChange, InjectionSpeed::instant, InspectorSide::right},
        {R"({"settings.backupInterval": "hourly", "settings.inspectorSide": 0})", BackupInterval::manual,
         InjectionSpeed::automatic, InspectorSide::left},
    };
    for (const Case& c : cases) {
        auto m = managerWith(c.json);
        EXPECT_EQ(m->state().backupInterval, c.interval) << c.json;
        EXPECT_EQ(m->state().injectionSpeed, c.speed) << c.json;
        EXPECT_EQ(m->state().inspectorSide, c.side) << c.json;
    }
}

TEST_F(SettingsTest, WrongTypeOrUnreadableStoreKeepsDefaults)
{
    // One value of the wrong type makes the whole store read as plain defaults, even the valid
    // font family beside it. Unlike an empty store, this keeps instant speed.
    auto m = managerWith(R"({"settings.fontFamily": "Arial", "settings.hoverMagnification": "big"})");
    EXPECT_EQ(m->state(), SettingsState::defaults());

    // No store at all: changes still apply to the record, and nothing is written.
    SettingsManager without(nullptr);
    without.setFontFamily("Verdana");
    EXPECT_EQ(without.state().fontFamily, "Verdana");
}

TEST_F(SettingsTest, SettersClampAndWriteAtOnce)
{
    // Each setter writes the file before returning, and out-of-range values are clamped. Backups
    // are kept between 1 and 50, hover magnification at least 0.25 and the nav pill scale at least
    // 0.6. The aspect ratio is at most 2.5, the image width at least 50 and the typing speed at
    // most 100 ms.
    auto m = managerWith("{}");
    m->setBackupsToRetain(0);
    m->setHoverMagnification(0.3);
    m->setNavPillScale(0.5);
    m->setInteractiveImageAspectRatio(3);
    m->setInteractiveImageWidth(10);
    m->setAutoTypingSpeedMS(150);
    m->setInjectionSpeed(InjectionSpeed::typewriter);
    m->setBackupInterval(BackupInterval::daily);
    m->setInspectorSide(InspectorSide::left);
    m->saveCustomSize(3, 80, 25);
    const json::Json j = stored();
    EXPECT_EQ(j["settings.backupsToRetain"], 1);
    EXPECT_EQ(j["settings.hoverMagnification"], 0.25);
    EXPECT_EQ(j["settings.navPillScale"], 0.6);
    EXPECT_EQ(j["settings.interactiveImageAspectRatio"], 2.5);
    EXPECT_EQ(j["settings.interactiveImageWidth"], 50.0);
    EXPECT_EQ(j["settings.autoTypingSpeedMS"], 100.0);
    // Enums are written as their display strings, which the reading tests above accept back.
    EXPECT_EQ(j["settings.injectionSpeed"], "Typewriter");
    EXPECT_EQ(j["settings.backupInterval"], "Daily");
    EXPECT_EQ(j["settings.inspectorSide"], 0);
    EXPECT_EQ(j["settings.customSize3Width"], 80.0);
    EXPECT_EQ(j["settings.customSize3Height"], 25.0);
    m->setBackupsToRetain(99);
    // 99 is above the upper bound, so 50 is written.
    EXPECT_EQ(stored()["settings.backupsToRetain"], 50);

    // What was written reads back as the same record.
    const SettingsState written = m->state();
    // Opening a second manager over the written file must rebuild the same record, clamped values
    // included.
    EXPECT_EQ(openManager()->state(), written);
}

TEST_F(SettingsTest, ClearingOptionalSettingsRemovesTheirKeys)
{
    auto m = managerWith(R"({"settings.customBackupFolder": "/b", "settings.localeCode": "de"})");
    // Setting an optional field to nullopt removes its key from the file instead of writing a
    // null.
    m->setCustomBackupFolder(std::nullopt);
    m->setLocaleCode(std::nullopt);
    EXPECT_FALSE(m->state().customBackupFolder);
    EXPECT_FALSE(m->state().localeCode);
    const json::Json j = stored();
    EXPECT_FALSE(j.contains("settings.customBackupFolder"));
    EXPECT_FALSE(j.contains("settings.localeCode"));

    // A clear flag wins over a value given for the same field.
    const SettingsState s = SettingsState::defaults().copyWith({.localeCode = "ja", .clearLocaleCode = true});
    EXPECT_FALSE(s.localeCode);
}

TEST_F(SettingsTest, AFailedWriteKeepsTheStoredValueAndSaysWhyOnce)
{
    // A refused write leaves the state at the stored value and reports one reason per refused
    // setter call.
    auto m = managerWith(R"({"settings.fontFamily": "Arial", "settings.simpleMode": false})");
    QStringList failures;
    int redraws = 0;
    QObject context;
    m->onWriteFailed(&context, [&](const QString& reason) { failures.append(reason); });
    m->watch(&context, [&](const SettingsState&) { ++redraws; });
    // The file's place is taken by a folder: every write fails.
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(QDir().mkpath(path()));

    m->setFontFamily("Verdana");
    EXPECT_EQ(m->state().fontFamily, "Arial");
    ASSERT_EQ(failures.size(), 1);
    EXPECT_FALSE(failures.first().isEmpty());
    // The watchers are told, so that a control the user moved shows the stored value again.
    EXPECT_EQ(redraws, 1);

    // Switches the disk refused are no switches: five of them unlock nothing.
    for (int i = 0; i < 5; ++i) {
        // The calls alternate true and false. None of them is recorded, so none counts toward the
        // unlock and the flag is not written.
        m->setSimpleMode(i % 2 == 0);
    }
    EXPECT_FALSE(m->state().simpleMode);
    EXPECT_FALSE(m->state().tavorinModeUnlocked);
    EXPECT_EQ(failures.size(), 6);

    // Once the disk takes it, the change is taken.
    ASSERT_TRUE(QDir(path()).removeRecursively());
    m->setFontFamily("Verdana");
    EXPECT_EQ(m->state().fontFamily, "Verdana");
    EXPECT_EQ(failures.size(), 6);
}

// Only switches less than five seconds before the latest one count. In the sixth case, the switch
// at 5500 sees four switches (1000 to 5500), and the one at 5900 sees five (1000 to 5900), which
// unlocks. At 5000 the switch at 0 is exactly 5000 ms old and drops out.
TEST_F(SettingsTest, FiveSimpleModeSwitchesWithinFiveSecondsUnlock)
{
    struct Case
    {
        const char* name;
        QList<int> switchesMs;
        bool unlocked;
    };
    const Case cases[] = {
        {"four quick switches", {0, 1000, 2000, 3000}, false},
        {"five within five seconds", {0, 1000, 2000, 3000, 4000}, true},
        {"first has fallen out", {0, 1000, 2000, 3000, 5500}, false},
        {"sixth counts the last four", {0, 1000, 2000, 3000, 5500, 5900}, true},
        {"exactly five seconds old no longer counts", {0, 1000, 2000, 3000, 5000}, false},
    };
    const auto english = lookupAppLocalizations(AppLocale{"en", {}, {}});
    for (const Case& c : cases) {
        // Each case starts with no file, so an unlock from an earlier case cannot carry over.
        QFile::remove(path());
        auto m = openManager();
        const QDateTime start = time.clock.now();
        for (int ms : c.switchesMs) {
            time.clock.set(start.addMSecs(ms));
            // Every call counts as a switch even when the value repeats: the switches at 5500 and
            // 5900 both pass false.
            m->setSimpleMode(ms % 2000 == 0);
        }
        EXPECT_EQ(m->state().tavorinModeUnlocked, c.unlocked) << c.name;
        // The unlock is written to the file as well as set in the state.
        EXPECT_EQ(stored().value("settings.tavorinModeUnlocked", false), c.unlocked) << c.name;
        EXPECT_EQ(m->state().simpleModeName(*english), c.unlocked ? "Tavorin Mode" : "Simple Mode") << c.name;
    }
}
