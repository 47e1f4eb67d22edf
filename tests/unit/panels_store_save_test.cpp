/*
 * Tests when and how the store saves panels: the rule for a large panel removal, saves queued
 * while another write runs, nothing saved while loading, snapshots taken before a save, failed
 * saves recorded in the state, and manual backups. The fake writer can fail or run a callback in
 * the middle of a write, and its `writes` list records every attempt, failed ones included.
 * Snapshot names are checked against the fixture's fixed current time. Each case sets the backup
 * settings before `openWith`, because the store takes them when it opens.
 */
#include "panels_store_fixture.h"

using namespace qb;
using namespace qb::test;

namespace {

// Builds "Panel 1" to "Panel count", each with one button "B<n>", so tests can change only the
// number of panels.
QList<PanelDefinition> numberedPanels(int count)
{
    QList<PanelDefinition> result;
    for (int i = 1; i <= count; ++i) {
        result.append(panel(QStringLiteral("Panel %1").arg(i), {button(QStringLiteral("B%1").arg(i))}));
    }
    return result;
}

class PanelsStoreSaveTest : public PanelsStoreTest
{
};

TEST(PanelsStoreRemovalRule, LargeRemovals)
{
    struct Case
    {
        std::optional<int> lastWritten;
        int newCount;
        bool large;
    };
    // Each case gives the panel count last written, if any, the new count and whether the drop
    // counts as large; with nothing written yet, or with the count the same or higher, it is never
    // large.
    const Case cases[] = {
        {std::nullopt, 0, false},
        {10, 7, true},
        {4, 2, false},
        {3, 1, true},
        {2, 1, false},
        {1, 0, true},
        {5, 5, false},
        {5, 9, false},
        {10, 8, false},
        {6, 3, true},
        {100, 97, true},
        {0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.lastWritten ? *c.lastWritten : -1) << " -> " << c.newCount);
        EXPECT_EQ(PanelsStore::isLargePanelRemoval(c.lastWritten, c.newCount), c.large);
    }
}

TEST_F(PanelsStoreSaveTest, SavesRunInOrderEachWithThePanelsWhenItRuns)
{
    TestPanelsStore& s = openWith({panel("Before")});
    // Saves asked for while one is writing (a watcher reacting to the change) wait for it.
    writer.failNext = 1;
    writer.duringNextWrite = [&] {
        s.replacePanels({panel("After")});
        s.savePanelsImmediately();
        s.savePanelsImmediately();
        EXPECT_EQ(writer.writes.size(), 1) << "no save starts before the one in front has finished";
    };
    // A failed write does not stop the saves behind it.
    s.savePanelsImmediately();
    // Three attempts are recorded, the failed one included, and each queued save writes the panels
    // it finds when it runs.
    ASSERT_EQ(writer.writes.size(), 3);
    EXPECT_EQ(titles(writer.writes[0]), QStringList{"Before"});
    EXPECT_EQ(titles(writer.writes[1]), QStringList{"After"});
    EXPECT_EQ(titles(writer.writes[2]), QStringList{"After"});
    EXPECT_EQ(titles(panelsOnDisk()), QStringList{"After"});
}

TEST_F(PanelsStoreSaveTest, NothingIsSavedWhileLoading)
{
    // The default panels are written while the store still loads.
    writer.duringNextWrite = [this] {
        settings.autoBackupEnabled = true;
        // The first load runs inside the constructor, before the store is handed out.
        if (store) {
            ASSERT_TRUE(store->state().isLoading);
            store->savePanelsImmediately();
        }
    };
    TestPanelsStore& s = open();
    EXPECT_FALSE(s.state().isLoading);
    EXPECT_EQ(writer.writes.size(), 1);
    // Turning on auto backup inside that write still makes no snapshot.
    EXPECT_FALSE(QDir(snapshotsFolder()).exists());
}

TEST_F(PanelsStoreSaveTest, SnapshotsBeforeASave)
{
    const QString oldAutomatic = "2026-03-04 08-50-00";
    const QString recentAutomatic = "2026-03-04 08-59-00";
    const QString now = "2026-03-04 09-00-00";
    struct Case
    {
        const char* name;
        bool autoBackup;
        BackupInterval interval;
        std::optional<QString> existingAutomatic;
        int before;
        int after;
        bool fileOnDisk;
        QStringList snapshotsAfter;
    };
    const Case cases[] = {
        {"auto off, 10 to 7",
         false,
         BackupInterval::onChange,
         oldAutomatic,
         10,
         7,
         true,
         {oldAutomatic, now + " (before panels removed)"}},
        {"auto off, 2 to 1", false, BackupInterval::onChange, oldAutomatic, 2, 1, true, {oldAutomatic}},
        {"due: snapshot, then pruning", true, BackupInterval::onChange, oldAutomatic, 3, 3, true, {now}},
        {"none yet: due at once", true, BackupInterval::daily, std::nullopt, 3, 4, true, {now}},
        {"not due yet", true, BackupInterval::onChange, recentAutomatic, 3, 3, true, {recentAutomatic}},
        {"manual interval", true, BackupInterval::manual, std::nullopt, 3, 3, true, {}},
        {"large removal while due: no pruning",
         true,
         BackupInterval::onChange,
         oldAutomatic,
         4,
         1,
         true,
         {oldAutomatic, now + " (before panels removed)"}},
        {"no file on disk", true, BackupInterval::onChange, std::nullopt, 3, 3, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with no snapshots left from the one before.
        QDir(backupRoot()).removeRecursively();
        if (c.existingAutomatic) {
            writeBytes(snapshotsFolder() + "/" + *c.existingAutomatic + "/panels.json", "[]");
        }
        settings.autoBackupEnabled = c.autoBackup;
        settings.backupInterval = c.interval;
        // Keeping no backups makes any pruning remove every older automatic snapshot.
        settings.backupsToRetain = 0;
        const QList<PanelDefinition> before = numberedPanels(c.before);
        TestPanelsStore& s = openWith(before);
        // Read before the file is removed, so it holds the bytes a new snapshot must match.
        const QByteArray previousFile = readBytes(panelsFile());
        if (!c.fileOnDisk) {
            QFile::remove(panelsFile());
        }
        // The snapshot decision compares this new count with the count last written.
        s.replacePanels(numberedPanels(c.after));

        s.savePanelsImmediately();
        EXPECT_EQ(entries(snapshotsFolder()), c.snapshotsAfter);
        EXPECT_EQ(panelsOnDisk().size(), c.after);
        // A new snapshot holds the file as it was before this save.
        for (const QString& name : c.snapshotsAfter) {
            // Only snapshots named after the current time were made by this save.
            if (name.startsWith(now)) {
                EXPECT_EQ(
                    titles(PanelsFile::decode(readBytes(snapshotsFolder() + "/" + name + "/panels.json"))
                               .panels),
                    titles(before));
                EXPECT_EQ(readBytes(snapshotsFolder() + "/" + name + "/panels.json"), previousFile);
            }
        }
    }
}

TEST_F(PanelsStoreSaveTest, AFailedSaveIsInTheStateUntilASaveSucceeds)
{
    TestPanelsStore& s = openWith({panel("Before")});
    EXPECT_EQ(s.state().saveFailure, std::nullopt);
    s.replacePanels({panel("Edited")});
    // Both saves fail; the third succeeds.
    writer.failNext = 2;
    s.savePanelsImmediately();
    s.savePanelsImmediately();
    // The edit stays in memory for the next save; the state says it is not on disk, and why.
    EXPECT_EQ(titles(s.state().panels), QStringList{"Edited"});
    // The writer's failure message is kept in the state; the count of failed saves stays at 2 even
    // after the next save succeeds.
    EXPECT_EQ(s.state().saveFailure, "disk full");
    EXPECT_EQ(s.state().failedSaves, 2);
    EXPECT_EQ(titles(panelsOnDisk()), QStringList{"Before"});

    s.savePanelsImmediately();
    EXPECT_EQ(s.state().saveFailure, std::nullopt);
    EXPECT_EQ(s.state().failedSaves, 2);
    EXPECT_EQ(titles(panelsOnDisk()), QStringList{"Edited"});
}

TEST_F(PanelsStoreSaveTest, TheRemovalRuleComparesWithTheLastSuccessfulWrite)
{
    TestPanelsStore& s = openWith(numberedPanels(4));
    // 4 to 6 fails to reach the disk, so 6 to 3 counts as 4 to 3: no removal snapshot.
    s.replacePanels(numberedPanels(6));
    writer.failNext = 1;
    s.savePanelsImmediately();
    s.replacePanels(numberedPanels(3));
    s.savePanelsImmediately();
    EXPECT_EQ(entries(snapshotsFolder()), QStringList());

    // Written now: 3 to 1 is large.
    s.replacePanels(numberedPanels(1));
    s.savePanelsImmediately();
    EXPECT_EQ(entries(snapshotsFolder()), QStringList{"2026-03-04 09-00-00 (before panels removed)"});
}

// A store whose load failed has no panels, so `backupNow` throws; on a store that loaded, it
// snapshots the panels in memory under the current time plus " (manual)".
TEST_F(PanelsStoreSaveTest, BackupNow)
{
    writeBytes(panelsFile(), "{}");
    PanelsStore& failedLoad = open();
    EXPECT_EQ(thrownBy([&] { failedLoad.backupNow(); }), "There are no panels to back up");

    // The panels in memory, labelled "manual"; automatic snapshots are not pruned by it.
    QDir().mkpath(snapshotsFolder() + "/2020-01-01 10-00-00");
    // With no backups to keep, the older snapshot surviving shows that a manual backup prunes
    // nothing.
    settings.backupsToRetain = 0;
    PanelsStore& s = openWith({panel("Only", {button("A")})});
    const QString made = s.backupNow();
    EXPECT_EQ(QFileInfo(made).fileName(), "2026-03-04 09-00-00 (manual)");
    EXPECT_EQ(titles(PanelsFile::decode(readBytes(made + "/panels.json")).panels), QStringList{"Only"});
    EXPECT_TRUE(QDir(snapshotsFolder() + "/2020-01-01 10-00-00").exists());
}

} // namespace
