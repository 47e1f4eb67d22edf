/*
 * Checks how BackupManager names, writes, finds, prunes and cleans up snapshot folders and
 * per-panel version files, and how BackupInterval reads and describes itself. The fixture gives
 * each test a temporary folder whose "Backups" subfolder is the manager's default root, and pins
 * the clock at kNow, so every new snapshot or version is named by the one stamp "2025-03-07
 * 14-05-09". Most tests lay out folders by hand with makeSnapshot and stampAgo, call the manager,
 * then compare the sorted folder listing from entries() with what should remain. Tests of failing
 * writes build a second manager whose root lies under a plain file, so that root cannot be
 * created. One test forks a child that kills itself between the files of a snapshot, then checks
 * what the parent sees.
 */
#include "services/backup_manager.h"
#include "support/fake_time.h"
#include "support/scoped_support_folder.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include <sys/wait.h>
#include <unistd.h>

using qb::BackupInterval;
using qb::BackupManager;
using qb::json::Json;

namespace {

using qb::test::readFile;
using qb::test::writeFile;

// Tests run with TZ=UTC, so local and UTC times agree.
const QDateTime kNow(QDate(2025, 3, 7), QTime(14, 5, 9));

// Lists every name in a folder, hidden ones included, sorted by name and without "." and "..", so
// anything a test or an interrupted write left behind is counted.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Every panel gets the same id "p", so the file names in a snapshot can come only from the titles.
Json panel(const char* title)
{
    Json object = Json::object();
    object["id"] = "p";
    object["title"] = title;
    object["buttons"] = Json::array();
    return object;
}

class BackupManagerTest : public ::testing::Test
{
protected:
    // The same path the fixture's manager was built with, so tests can compare against the default
    // root.
    QString root() const { return dir.path() + "/Backups"; }
    QString snapshots() const { return root() + "/Snapshots"; }
    // A snapshot as the manager leaves it: a folder holding its panel list.
    void makeSnapshot(const QString& name) { writeFile(snapshots() + "/" + name + "/panels.json", "[]"); }
    // The name the manager gives a snapshot taken that many seconds before kNow; for example
    // stampAgo(86400) is "2025-03-06 14-05-09".
    QString stampAgo(qint64 seconds) const { return BackupManager::formatTimestamp(kNow.addSecs(-seconds)); }

    // Declared before manager because members are built in declaration order and manager's
    // initializer reads dir.path().
    QTemporaryDir dir;
    BackupManager manager{dir.path() + "/Backups"};
    // Holds the clock at kNow for the life of each test; tests can move it forward through
    // time.clock.
    qb::test::ScopedTime time{kNow};
};

} // namespace

// Checks each interval's text and length in values() order, that a label reads back to its own
// interval, and how other strings are read.
TEST(BackupInterval, LabelsDescriptionsAndReading)
{
    struct Case
    {
        BackupInterval interval;
        const char* label;
        const char* description;
        std::optional<qint64> seconds;
    };
    const Case cases[] = {
        {BackupInterval::onChange, "On Change", "Every time you save", 300},
        {BackupInterval::daily, "Daily", "Once per day", 86400},
        {BackupInterval::weekly, "Weekly", "Once per week", 604800},
        {BackupInterval::manual, "Manual Only", "Only when you choose", std::nullopt},
    };
    ASSERT_EQ(BackupInterval::values().size(), 4);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(BackupInterval::values().at(static_cast<qsizetype>(i)), c.interval);
        EXPECT_EQ(c.interval.label(), c.label);
        EXPECT_EQ(c.interval.description(), c.description);
        const auto interval = c.interval.interval();
        // Turns the duration into whole seconds so it can be compared with the case; manual has no
        // interval, so both sides are nullopt.
        EXPECT_EQ(interval ? std::optional<qint64>(interval->count()) : std::nullopt, c.seconds);
        // Stored by label, read back to itself.
        EXPECT_EQ(BackupInterval::fromString(c.interval.label()), c.interval);
    }
    // Case and the inner space of "On Change" are ignored, but a leading space, an unknown word or
    // an empty string all read as manual.
    const std::pair<const char*, BackupInterval> texts[] = {
        {"onChange", BackupInterval::onChange},  {"ONCHANGE", BackupInterval::onChange},
        {"on change", BackupInterval::onChange}, {"DAILY", BackupInterval::daily},
        {"Weekly", BackupInterval::weekly},      {" daily", BackupInterval::manual},
        {"hourly", BackupInterval::manual},      {"", BackupInterval::manual},
    };
    for (const auto& [text, expected] : texts) {
        EXPECT_EQ(BackupInterval::fromString(text), expected) << text;
    }
}

TEST(BackupFileNames, SanitizeFileName)
{
    struct Case
    {
        QString in;
        QString out;
    };
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    // Reserved device names gain a leading underscore whatever their case or extension, while
    // COM10 and CONSOLE are not reserved. Forbidden and control characters each become one
    // underscore. Trailing dots and spaces are trimmed, an empty result becomes "Untitled", and
    // the cut at 200 UTF-16 units can expose a dot that is then trimmed too.
    const Case cases[] = {
        {"CON", "_CON"},
        {"aux.txt", "_aux.txt"},
        {"lpt9", "_lpt9"},
        {"COM10", "COM10"},
        {"CONSOLE", "CONSOLE"},
        {"a/b?c", "a_b_c"},
        {"x:\\y*z|\"<>%", "x__y_z_____"},
        {QString("tab\there") + QChar(0x1F) + QChar(0), "tab_here__"},
        {"...", "Untitled"},
        {"  Notes.  ", "Notes"},
        {"Knee . . ", "Knee"},
        {"", "Untitled"},
        {"   ", "Untitled"},
        {"Schulter – Befund", "Schulter – Befund"},
        {QString(250, 'a'), QString(200, 'a')},
        // The 200th unit would be the first half of the emoji: the cut falls before it.
        {QString(199, 'a') + emoji + "tail", QString(199, 'a')},
        {QString(198, 'a') + emoji + "tail", QString(198, 'a') + emoji},
        {QString(199, 'a') + "." + "tail", QString(199, 'a')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BackupManager::sanitizeFileName(c.in), c.out) << c.in.left(40).toStdString();
    }
}

TEST(BackupFileNames, Timestamps)
{
    // Fields are zero-padded, so year 987 is written as "0987".
    EXPECT_EQ(BackupManager::formatTimestamp(kNow), "2025-03-07 14-05-09");
    EXPECT_EQ(BackupManager::formatTimestamp(QDateTime(QDate(987, 12, 31), QTime(0, 0, 0))),
              "0987-12-31 00-00-00");
    EXPECT_EQ(BackupManager::parseTimestamp("2025-03-07 14-05-09"), kNow);
    EXPECT_EQ(BackupManager::parseTimestamp(BackupManager::formatTimestamp(kNow.addDays(-400))),
              kNow.addDays(-400));
    // Only the exact bare form parses: a suffix, a label, a missing zero, other separators, a
    // trailing newline and out-of-range dates or hours all give nullopt.
    const char* notStamps[] = {
        "2025-03-07 14-05-09 2", "2025-03-07 14-05-09 (manual)",
        "2025-3-07 14-05-09",    "2025-03-07_14-05-09",
        "2025-03-07 14:05:09",   "2025-03-07 14-05-09\n",
        "2025-13-01 00-00-00",   "2025-02-30 10-00-00",
        "2025-03-07 24-00-00",   "",
    };
    for (const char* text : notStamps) {
        EXPECT_EQ(BackupManager::parseTimestamp(text), std::nullopt) << text;
    }
    // Digits of other scripts are not timestamp digits.
    EXPECT_EQ(BackupManager::parseTimestamp(QString::fromUtf8("２０２５-03-07 14-05-09")), std::nullopt);
}

// A chosen folder that does not exist is created and used. One under a plain file cannot be made,
// so the default root is used and counts as a fallback. No choice or a blank one gives the default
// root without counting as a fallback.
TEST_F(BackupManagerTest, ResolvesTheChosenFolderOrFallsBack)
{
    const QString missing = dir.path() + "/chosen/deep";
    EXPECT_EQ(manager.resolveRoot(missing), missing);
    EXPECT_TRUE(QDir(missing).exists());
    EXPECT_TRUE(entries(missing).isEmpty()); // the write test cleans up after itself
    EXPECT_FALSE(manager.isUsingFallback(missing));

    writeFile(dir.path() + "/plain", "x");
    const QString unusable = dir.path() + "/plain/backups";
    EXPECT_EQ(manager.resolveRoot(unusable), root());
    EXPECT_TRUE(QDir(root()).exists());
    EXPECT_TRUE(manager.isUsingFallback(unusable));

    for (const std::optional<QString>& none : {std::optional<QString>(), std::optional<QString>("  ")}) {
        EXPECT_EQ(manager.resolveRoot(none), root());
        EXPECT_FALSE(manager.isUsingFallback(none));
    }

    // A relative path (a hand-edited preference file) names no folder of its own: the default is
    // used, and nothing is made under the working folder.
    const QString working = dir.path() + "/working";
    ASSERT_TRUE(QDir().mkpath(working));
    // The working folder is changed so that any relative path would land inside the temporary
    // folder; it is put back before the checks below.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(working));
    for (const char* relative : {"relative/dir", "./Backups", "../up", "~/Backups", "Backups"}) {
        EXPECT_EQ(manager.resolveRoot(QString::fromLatin1(relative)), root()) << relative;
        EXPECT_TRUE(manager.isUsingFallback(QString::fromLatin1(relative))) << relative;
    }
    QDir::setCurrent(before);
    EXPECT_TRUE(entries(working).isEmpty());
    EXPECT_FALSE(QDir(dir.path() + "/up").exists());
}

// When the default root itself cannot be created there is nothing left to fall back to, so both
// resolving it and snapshotting throw.
TEST_F(BackupManagerTest, DefaultRootThatCannotBeCreatedFails)
{
    writeFile(dir.path() + "/plain", "x");
    BackupManager broken(dir.path() + "/plain/Backups");
    EXPECT_TRUE(qb::test::thrownBy([&] { broken.resolveRoot(std::nullopt); }));
    EXPECT_TRUE(qb::test::thrownBy([&] { broken.createSnapshot({panel("A")}, std::nullopt); }));
}

TEST_F(BackupManagerTest, SnapshotHoldsTheListAndOneFilePerPanel)
{
    Json untitled = Json::object();
    untitled["buttons"] = Json::array();
    Json numbered = panel("x");
    // A non-string title still names the file: 42 becomes "42.pnx".
    numbered["title"] = 42;
    const QList<Json> panels = {panel("Notes"), panel("notes"), panel("NOTES"),
                                panel("a/b"),   untitled,       numbered};

    const QString folder = manager.createSnapshot(panels, std::nullopt);
    EXPECT_EQ(folder, snapshots() + "/2025-03-07 14-05-09");
    EXPECT_EQ(qb::json::parse(readFile(folder + "/panels.json")),
              Json(std::vector<Json>(panels.begin(), panels.end())));
    // The list is written indented by two spaces, with each panel's "id" key first.
    EXPECT_TRUE(readFile(folder + "/panels.json").startsWith("[\n  {\n    \"id\": \"p\""));
    // Titles that differ only in case get " 2" and " 3" in list order, a missing title becomes
    // "Untitled", and "a/b" is cleaned to "a_b".
    EXPECT_EQ(entries(folder + "/Panels"),
              (QStringList{"42.pnx", "NOTES 3.pnx", "Notes.pnx", "Untitled.pnx", "a_b.pnx", "notes 2.pnx"}));
    EXPECT_EQ(qb::json::parse(readFile(folder + "/Panels/NOTES 3.pnx")), panels[2]);
}

TEST_F(BackupManagerTest, SnapshotNamesInOneSecond)
{
    // A label goes in parentheses after the stamp, and a second snapshot in the same second gets "
    // 2" after the full name.
    EXPECT_EQ(QFileInfo(manager.createSnapshot({}, std::nullopt, QString("manual"))).fileName(),
              "2025-03-07 14-05-09 (manual)");
    EXPECT_EQ(QFileInfo(manager.createSnapshot({}, std::nullopt, QString("manual"))).fileName(),
              "2025-03-07 14-05-09 (manual) 2");
    EXPECT_EQ(QFileInfo(manager.createSnapshot({}, std::nullopt)).fileName(), "2025-03-07 14-05-09");
    EXPECT_EQ(QFileInfo(manager.createSnapshot({}, std::nullopt)).fileName(), "2025-03-07 14-05-09 2");
    // Only the bare stamp is automatic.
    EXPECT_EQ(manager.newestAutomaticSnapshotTime(std::nullopt), kNow);
    // The newest time comes from the folder name and not from the clock, so an hour later it is
    // still kNow.
    time.clock.advanceMs(3600 * 1000);
    EXPECT_EQ(manager.newestAutomaticSnapshotTime(std::nullopt), kNow);
}

TEST_F(BackupManagerTest, SnapshotGoesToTheChosenFolder)
{
    const QString chosen = dir.path() + "/elsewhere";
    const QString folder = manager.createSnapshot({panel("A")}, chosen, QString("before panels removed"));
    // The chosen folder gets its own Snapshots subfolder, and the default root is not touched.
    EXPECT_EQ(folder, chosen + "/Snapshots/2025-03-07 14-05-09 (before panels removed)");
    EXPECT_TRUE(QFile::exists(folder + "/Panels/A.pnx"));
    EXPECT_FALSE(QDir(snapshots()).exists());
}

// A snapshot is due once the newest automatic one is at least the interval old, so 24 hours is due
// for daily and 300 seconds for on-change. It is also due when there is none. A snapshot dated in
// the future is not due, and a disabled or manual setting is never due.
TEST_F(BackupManagerTest, DueTest)
{
    struct Case
    {
        const char* name;
        bool enabled;
        BackupInterval interval;
        std::optional<qint64> newestAgeSeconds; // none: no automatic snapshot at all
        bool due;
    };
    const Case cases[] = {
        {"daily, 23 hours", true, BackupInterval::daily, 23 * 3600, false},
        {"daily, 24 hours", true, BackupInterval::daily, 24 * 3600, true},
        {"on change, 299 s", true, BackupInterval::onChange, 299, false},
        {"on change, 300 s", true, BackupInterval::onChange, 300, true},
        {"weekly, 6 days", true, BackupInterval::weekly, 6 * 86400, false},
        {"weekly, 7 days", true, BackupInterval::weekly, 7 * 86400, true},
        {"no snapshot", true, BackupInterval::weekly, std::nullopt, true},
        {"future snapshot", true, BackupInterval::onChange, -3600, false},
        {"off", false, BackupInterval::onChange, std::nullopt, false},
        {"manual", true, BackupInterval::manual, std::nullopt, false},
        {"manual, old snapshot", true, BackupInterval::manual, 400 * 86400, false},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty Snapshots folder so earlier cases cannot leave a newer
        // stamp behind.
        QDir(snapshots()).removeRecursively();
        // Labelled and suffixed folders, even newer ones, never count.
        makeSnapshot(stampAgo(0) + " (manual)");
        makeSnapshot(stampAgo(400 * 86400) + " 2");
        // A plain file with a bare stamp name: being no folder, it is no snapshot.
        writeFile(snapshots() + "/" + stampAgo(0), "a file, not a snapshot");
        if (c.newestAgeSeconds) {
            makeSnapshot(stampAgo(*c.newestAgeSeconds));
            // A month-older snapshot beside the newest shows that only the newest one decides.
            makeSnapshot(stampAgo(*c.newestAgeSeconds + 86400 * 30));
        }
        EXPECT_EQ(manager.isAutomaticSnapshotDue(c.enabled, c.interval, std::nullopt), c.due) << c.name;
    }
}

// Pruning keeps the `retain` newest automatic snapshots, the newest of each day within 30 days and
// the newest of each month within a year, and deletes the rest.
TEST_F(BackupManagerTest, PruningKeepsNewestDailyAndMonthly)
{
    const qint64 day = 86400;
    struct Case
    {
        const char* name;
        int retain;
        QList<qint64> ages; // seconds before now
        QList<qint64> kept;
    };
    const Case cases[] = {
        {"five today, keep 3", 3, {10, 20, 30, 40, 50}, {10, 20, 30}},
        {"five today, keep 1", 1, {10, 20, 30, 40, 50}, {10}},
        // Feb 15 is within 30 days; Jan 31 is January's newest; Jan 26 shares its month.
        {"monthly newest", 1, {0, 20 * day, 35 * day, 40 * day}, {0, 20 * day, 35 * day}},
        {"older than a year", 1, {0, 395 * day}, {0}},
        {"older than a year but among the newest", 3, {0, 395 * day}, {0, 395 * day}},
        {"one per day within 30 days", 1, {0, day, day + 60, 2 * day}, {0, day, 2 * day}},
    };
    for (const Case& c : cases) {
        QDir(snapshots()).removeRecursively();
        for (qint64 age : c.ages) {
            makeSnapshot(stampAgo(age));
        }
        // Labelled and " 2" folders, though 500 days old, are never automatic and must all survive
        // pruning.
        makeSnapshot(stampAgo(500 * day) + " (manual)");
        makeSnapshot(stampAgo(500 * day) + " (before panels removed)");
        makeSnapshot(stampAgo(500 * day) + " 2");
        QStringList expected = {stampAgo(500 * day) + " (before panels removed)",
                                stampAgo(500 * day) + " (manual)", stampAgo(500 * day) + " 2"};
        for (qint64 age : c.kept) {
            expected.append(stampAgo(age));
        }
        expected.sort();
        // In "one per day within 30 days", day+60 falls on the same day as the one-day-old
        // snapshot and is older, so it alone is deleted.
        manager.pruneSnapshots(c.retain, std::nullopt);
        EXPECT_EQ(entries(snapshots()), expected) << c.name;
    }
}

TEST_F(BackupManagerTest, PruningNeverFollowsALinkOutOfTheBackupFolder)
{
    // The user's own folder and file, reached by links named like old snapshots and versions.
    const QString outside = dir.path() + "/Documents";
    writeFile(outside + "/letters/mine.txt", "keep");
    writeFile(outside + "/note.pnx", "{}");
    // The version folder of the panel titled "Knee", which the backupPanelObject call below trims.
    const QString history = root() + "/Panels/Knee";
    for (int i = 0; i < 25; ++i) {
        makeSnapshot(stampAgo(400 * 86400 + i));
        writeFile(history + "/" + stampAgo(1000 + i) + ".backup.pnx", "{}");
    }
    const QString snapshotLink = snapshots() + "/" + stampAgo(500 * 86400);
    const QString historyLink = history + "/" + stampAgo(9000) + ".backup.pnx";
    ASSERT_TRUE(QFile::link(outside, snapshotLink));
    ASSERT_TRUE(QFile::link(outside + "/note.pnx", historyLink));

    // Only the 400-day-old i=0 snapshot is newest; the rest are over a year old, so 24 real
    // folders go.
    manager.pruneSnapshots(1, std::nullopt);
    manager.backupPanelObject(panel("Knee"), "Knee", std::nullopt);

    EXPECT_EQ(readFile(outside + "/letters/mine.txt"), "keep");
    EXPECT_EQ(readFile(outside + "/note.pnx"), "{}");
    // The real old snapshots went; the snapshot link was left alone, the version link removed
    // as a link.
    EXPECT_EQ(entries(snapshots()).size(), 2);
    EXPECT_TRUE(QFileInfo(snapshotLink).isSymLink());
    EXPECT_FALSE(QFileInfo(historyLink).isSymLink());
    EXPECT_EQ(entries(history).size(), BackupManager::panelHistoryLimit);
}

// A panel's version folder keeps panelHistoryLimit versions; only files ending ".backup.pnx"
// count, and other files stay untouched.
TEST_F(BackupManagerTest, PanelHistoryKeepsTwentyNewest)
{
    const QString folder = root() + "/Panels/Knee_Hip";
    // 18 older versions, then two from one second, the second of which counts as the newer.
    for (int i = 0; i < 18; ++i) {
        // Ages run from 1000 down to 983 seconds, all newer than the pair at 5000 seconds.
        writeFile(folder + "/" + stampAgo(1000 - i) + ".backup.pnx", "{}");
    }
    const QString pairStamp = stampAgo(5000);
    writeFile(folder + "/" + pairStamp + ".backup.pnx", "{}");
    writeFile(folder + "/" + pairStamp + " 2.backup.pnx", "{}");
    writeFile(folder + "/notes.txt", "mine");
    writeFile(folder + "/" + stampAgo(9000) + ".backup.json", "{}");

    const Json knee = panel("Knee/Hip");
    manager.backupPanelObject(knee, "Knee/Hip", std::nullopt);
    const QStringList files = entries(folder);
    // Before the first backup there were 20 versions; the new one makes 21, and the oldest, the
    // bare pair partner, is removed.
    EXPECT_EQ(files.size(), 22); // twenty versions and the two other files
    EXPECT_FALSE(files.contains(pairStamp + ".backup.pnx"));
    EXPECT_TRUE(files.contains(pairStamp + " 2.backup.pnx"));
    EXPECT_TRUE(files.contains("notes.txt"));
    EXPECT_TRUE(files.contains(stampAgo(9000) + ".backup.json"));
    // The new version is named by the current stamp and holds the panel object as given.
    EXPECT_EQ(qb::json::parse(readFile(folder + "/2025-03-07 14-05-09.backup.pnx")), knee);

    // Same second again: " 2" beside it, and now the bare pair partner is the oldest.
    manager.backupPanelObject(knee, "Knee/Hip", std::nullopt);
    EXPECT_TRUE(QFile::exists(folder + "/2025-03-07 14-05-09 2.backup.pnx"));
    EXPECT_FALSE(QFile::exists(folder + "/" + pairStamp + " 2.backup.pnx"));
    EXPECT_EQ(entries(folder).size(), 22);
}

// A failed version write is returned as a message rather than thrown, and success returns nullopt.
TEST_F(BackupManagerTest, PanelHistoryNeverFails)
{
    writeFile(dir.path() + "/plain", "x");
    BackupManager broken(dir.path() + "/plain/Backups");
    std::optional<QString> failure;
    EXPECT_FALSE(
        qb::test::thrownBy([&] { failure = broken.backupPanelObject(panel("A"), "A", std::nullopt); }));
    // Not thrown, but given back, so that the store can say it.
    ASSERT_TRUE(failure);
    // The message names the path that failed, which contains "Backups".
    EXPECT_TRUE(failure->contains("Backups")) << failure->toStdString();
    EXPECT_EQ(manager.backupPanelObject(panel("A"), "A", std::nullopt), std::nullopt);
}

// A panel file that cannot be written does not stop the snapshot.
TEST_F(BackupManagerTest, SnapshotSurvivesAPanelFileThatCannotBeWritten)
{
    // 200 two-byte characters make a name longer than the file system takes.
    const QString longTitle(200, QChar(0x00FC));
    Json unwritable = panel("x");
    unwritable["title"] = qb::json::toStd(longTitle);
    const QList<Json> panels = {panel("A"), unwritable, panel("C")};
    const QString folder = manager.createSnapshot(panels, std::nullopt, QString("manual"));
    EXPECT_EQ(qb::json::parse(readFile(folder + "/panels.json")).size(), 3u);
    // The list keeps all three panels, while the Panels folder holds only A.pnx.
    EXPECT_EQ(entries(folder + "/Panels"), QStringList{"A.pnx"});
}

// The shared instance puts its default root in the support folder, which ScopedSupportFolder sets
// for this test, and resolving it creates the folder.
TEST(BackupManagerInstance, DefaultRootIsInTheSupportFolder)
{
    qb::test::ScopedSupportFolder support;
    EXPECT_EQ(BackupManager::instance().defaultRoot(), support.supportFolder() + "/Backups");
    EXPECT_EQ(BackupManager::instance().resolveRoot(std::nullopt), support.supportFolder() + "/Backups");
    EXPECT_TRUE(QDir(support.supportFolder() + "/Backups").exists());
}

TEST_F(BackupManagerTest, PanelHistoryOfARecord)
{
    const qb::PanelDefinition shoulder(QString("id-1"), "Shoulder: left?", QString("#2196f3"));
    // ":" and "?" in the title each become "_" in the folder name, and the file holds exactly the
    // dumped toJson of the record.
    manager.backupPanel(shoulder, std::nullopt);
    const QString file = root() + "/Panels/Shoulder_ left_/2025-03-07 14-05-09.backup.pnx";
    EXPECT_EQ(readFile(file), qb::json::dump(shoulder.toJson()));
    EXPECT_EQ(qb::PanelDefinition::fromJson(qb::json::parse(readFile(file))).title(), "Shoulder: left?");
}

// Records go in through toJson; "Knee" and "knee" clash, so the second gets " 2".
TEST_F(BackupManagerTest, SnapshotOfRecords)
{
    const QList<qb::PanelDefinition> panels = {qb::PanelDefinition(QString("a"), "Knee"),
                                               qb::PanelDefinition(QString("b"), "knee")};
    QList<Json> objects;
    for (const qb::PanelDefinition& p : panels) {
        objects.append(p.toJson());
    }
    const QString folder = manager.createSnapshot(objects, std::nullopt, QString("manual"));
    EXPECT_EQ(entries(folder + "/Panels"), (QStringList{"Knee.pnx", "knee 2.pnx"}));
    EXPECT_EQ(qb::json::parse(readFile(folder + "/panels.json"))[1], panels[1].toJson());
}

// A process killed while it writes a snapshot, after each of its files in turn: no dated folder is
// left, nothing counts as a snapshot (the day's backup is still due), the last complete snapshot
// stays the newest, and the next load's clean-up removes what was left.
TEST_F(BackupManagerTest, ASnapshotStoppedBetweenItsFilesLeavesNoSnapshot)
{
    // A complete snapshot from a day ago, which must stay the newest throughout.
    const QString earlier = stampAgo(86400);
    makeSnapshot(earlier);
    const QList<Json> panels = {panel("A"), panel("B"), panel("C")};
    // The panel list, then one file per panel.
    for (int killedAfter = 1; killedAfter <= 4; ++killedAfter) {
        SCOPED_TRACE(killedAfter);
        // Pending output is flushed so the child does not print a second copy of it.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int written = 0;
            // The hook runs after each file of the snapshot; SIGKILL stops the child at once, with
            // no destructors or clean-up.
            manager.setAfterSnapshotFile([&written, killedAfter] {
                if (++written == killedAfter) {
                    ::raise(SIGKILL);
                }
            });
            // If never killed, the child leaves through _exit, skipping the test framework's
            // teardown so that only the parent reports; the assertion below then fails.
            manager.createSnapshot(panels, std::nullopt);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer was not stopped";

        // Dated names start with a digit; whatever the killed writer left has some other name, so
        // only the earlier snapshot is dated.
        EXPECT_EQ(entries(snapshots()).filter(QRegularExpression("^[0-9]")), QStringList{earlier});
        EXPECT_EQ(manager.newestAutomaticSnapshotTime(std::nullopt), kNow.addSecs(-86400));
        EXPECT_TRUE(manager.isAutomaticSnapshotDue(true, BackupInterval::daily, std::nullopt));
        // Exactly one leftover lies beside the earlier snapshot, whichever file the writer stopped
        // after.
        ASSERT_EQ(entries(snapshots()).size(), 2) << entries(snapshots()).join(", ").toStdString();

        // The clean-up run at load removes the leftover and keeps the earlier snapshot.
        manager.removeIncompleteSnapshots(root());
        EXPECT_EQ(entries(snapshots()), QStringList{earlier});
    }

    // Not stopped: the snapshot is whole, under its own name.
    const QString folder = manager.createSnapshot(panels, std::nullopt);
    EXPECT_EQ(QFileInfo(folder).fileName(), stampAgo(0));
    EXPECT_EQ(entries(folder + "/Panels"), (QStringList{"A.pnx", "B.pnx", "C.pnx"}));
    EXPECT_EQ(entries(snapshots()), (QStringList{earlier, stampAgo(0)}));
}

// A dated folder without its panel list (what a process stopped midway left before snapshots were
// written whole) is no snapshot: it neither makes the day's backup look done nor is pruned.
TEST_F(BackupManagerTest, ADatedFolderWithoutItsPanelListIsNoSnapshot)
{
    // One dated folder is empty, and the other has a Panels folder but no panels.json.
    ASSERT_TRUE(QDir().mkpath(snapshots() + "/" + stampAgo(60)));
    writeFile(snapshots() + "/" + stampAgo(120) + "/Panels/A.pnx", "{}");
    EXPECT_EQ(manager.newestAutomaticSnapshotTime(std::nullopt), std::nullopt);
    EXPECT_TRUE(manager.isAutomaticSnapshotDue(true, BackupInterval::daily, std::nullopt));
    // Even with retain 1, neither folder is pruned, since neither counts as a snapshot.
    manager.pruneSnapshots(1, std::nullopt);
    EXPECT_EQ(entries(snapshots()), (QStringList{stampAgo(120), stampAgo(60)}));
}
