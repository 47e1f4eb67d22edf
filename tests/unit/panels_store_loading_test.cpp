/*
 * Tests how the panels store loads the panel file at start: which panels it ends up with, what it
 * writes back, when it copies an unreadable file aside as an emergency copy, and how retry and
 * Start Fresh recover from a failed load. Most tests build a store with the fixture's open(),
 * which waits for the load, then check the state against the files left in the support folder.
 * Defaults written or read ahead of the first store, backup folders that cannot be made, and the
 * Templates refresh that goes on in later event-loop turns are covered too. The last tests check
 * PanelsState's derived values and copyWith without any store.
 */
#include "panels_store_fixture.h"

#include "stores/first_load_ahead.h"

#include <QTemporaryDir>

#include <sys/stat.h>

using namespace qb;
using namespace qb::test;

namespace {

// The four bundled asset names, in the order the loaded defaults are expected to appear;
// bundledDefaults and every id comparison against it depend on this order.
const QStringList kDefaultFiles = {
    "Basic_-_Spinal.pnx",
    "Basic_-_Muscle_Assessment.pnx",
    "Basic_-_Peripheral.pnx",
    "Basic_-_Neurological_Assessment.pnx",
};

// The default panels as the program carries them.
QList<PanelDefinition> bundledDefaults()
{
    // Each asset is parsed as a single panel object, in kDefaultFiles order, so the result lists
    // the defaults as the store is expected to load them.
    QList<PanelDefinition> result;
    for (const QString& name : kDefaultFiles) {
        result.append(PanelDefinition::fromJson(json::parse(readBytes(":/assets/default_panels/" + name))));
    }
    return result;
}

// Panel ids in list order; the tests compare panel lists by id because a loaded panel keeps the id
// its file gave it.
QStringList ids(const QList<PanelDefinition>& panels)
{
    QStringList result;
    for (const PanelDefinition& p : panels) {
        result.append(p.id());
    }
    return result;
}

// Adds a launch-file helper and an emergency-copy listing to the shared fixture.
class PanelsStoreLoadingTest : public PanelsStoreTest
{
protected:
    // A launch file that the store should import after a successful load only.
    void setLaunchFile()
    {
        // The launch file holds one panel object, not a list; a successful load appends it as a
        // panel titled "Launched" and consumes the pending path.
        const QString path = support.scratch() + "/Launch.pnx";
        writeBytes(path, json::dump(panel("Launched").toJson()));
        launch.captureLaunchPath({path});
    }
    QStringList emergencyCopies() const
    {
        // Emergency copies sit directly under the backup root; their count tells how many loads
        // copied an unreadable file aside.
        return QDir(backupRoot()).entryList({"panels_emergency_*.json"}, QDir::AllEntries);
    }
};

TEST_F(PanelsStoreLoadingTest, EveryAssetIsAReadablePanel)
{
    // Every bundled asset must parse and carry a title, or the defaults tests below would compare
    // against a broken list.
    const QList<PanelDefinition> defaults = bundledDefaults();
    ASSERT_EQ(defaults.size(), 4);
    for (const PanelDefinition& p : defaults) {
        EXPECT_FALSE(p.title().isEmpty());
    }
}

TEST_F(PanelsStoreLoadingTest, LoadOutcomesAndWhatIsOnDiskAfterwards)
{
    const QList<PanelDefinition> two = {panel("Neck", {button("A")}), panel("Back")};
    const QByteArray twoBytes = PanelsFile::encode(two);
    // One readable panel and one whose only button is an empty object, so that second entry cannot
    // be read while the list itself can.
    const QByteArray oneGoodOneBad =
        "[" + json::dump(two.first().toJson()) + ", {\"title\": \"broken\", \"buttons\": [{}]}]";
    const QStringList defaultIds = ids(bundledDefaults());

    // One row per kind of panel file, with what the load must show in state and leave on disk.
    struct Case
    {
        const char* name;
        std::optional<QByteArray> file;
        QStringList expectedIds;
        bool loadFailed;
        // The file is left exactly as it was (else it must hold the panels shown).
        bool fileUntouched;
        int emergencyCopies;
        // A copy that the state points at (the failed outcome only).
        bool stateHasCopy;
    };
    // A missing file and an empty list both fall back to the defaults and write them; a readable
    // list loads as it is; a non-list or truncated text fails the load, keeps the file and makes a
    // copy the state points at; a partly readable list keeps the readable entries and still makes
    // a copy, though the state holds no path to it.
    const Case cases[] = {
        {"no panel file", std::nullopt, defaultIds, false, false, 0, false},
        {"an empty list", QByteArray("[]"), defaultIds, false, false, 0, false},
        {"two panels", twoBytes, ids(two), false, true, 0, false},
        {"an object instead of a list", QByteArray("{}"), {}, true, true, 1, true},
        {"text cut off", twoBytes.left(40), {}, true, true, 1, true},
        {"one entry unreadable", oneGoodOneBad, {two.first().id()}, false, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty support folder, so copies and templates left by an
        // earlier case are not counted again.
        QDir(support.supportFolder()).removeRecursively();
        QDir().mkpath(support.supportFolder());
        if (c.file) {
            writeBytes(panelsFile(), *c.file);
        }
        // open() replaces the store of the previous case, so this state belongs to a load of this
        // case's file alone.
        const PanelsState& s = open().state();

        EXPECT_EQ(ids(s.panels), c.expectedIds);
        EXPECT_EQ(s.loadFailed, c.loadFailed);
        EXPECT_FALSE(s.isLoading);
        // The first loaded panel is selected; with nothing loaded the selection is empty.
        EXPECT_EQ(s.selectedPanelId,
                  c.expectedIds.isEmpty() ? std::nullopt : std::optional<QString>(c.expectedIds.first()));
        // Failed loads and readable lists must not rewrite the file; fallbacks must have written
        // exactly the panels shown.
        if (c.fileUntouched) {
            EXPECT_EQ(readBytes(panelsFile()), *c.file);
        } else {
            EXPECT_EQ(ids(panelsOnDisk()), c.expectedIds);
        }
        const QStringList copies = emergencyCopies();
        ASSERT_EQ(copies.size(), c.emergencyCopies);
        // The loop only runs when copies exist, and every such case has a file, so the file value
        // is never read empty; each copy equals the original bytes.
        for (const QString& copy : copies) {
            EXPECT_EQ(readBytes(backupRoot() + "/" + copy), *c.file);
        }
        EXPECT_EQ(s.emergencyBackupPath.has_value(), c.stateHasCopy);
        if (c.stateHasCopy) {
            EXPECT_EQ(QFileInfo(*s.emergencyBackupPath).fileName(), copies.first());
        }
        // Loading never snapshots; every loaded panel becomes a template.
        EXPECT_FALSE(QDir(snapshotsFolder()).exists());
        // Templates are written after the load ends, so the count is checked only once the refresh
        // has finished: one template per loaded panel, none after a failed load.
        ASSERT_TRUE(waitForTemplates());
        EXPECT_EQ(QDir(templatesFolder()).entryList({"*.pnx"}, QDir::Files).size(), c.expectedIds.size());
    }
}

TEST_F(PanelsStoreLoadingTest, DefaultsLeaveOutUnreadableAssetsAndFallBackToWelcome)
{
    QTemporaryDir assets;
    // Pointing the store at a temporary folder makes it read the defaults from there rather than
    // from the program's assets.
    defaultPanelsFolder = assets.path();
    const QByteArray spinal = readBytes(":/assets/default_panels/Basic_-_Spinal.pnx");

    // Only the first asset, then none at all.
    writeBytes(assets.filePath("Basic_-_Spinal.pnx"), spinal);
    // Invalid JSON and an empty list are left out, and the fourth asset is absent, so only the
    // spinal panel remains.
    writeBytes(assets.filePath("Basic_-_Peripheral.pnx"), "{ not json");
    writeBytes(assets.filePath("Basic_-_Muscle_Assessment.pnx"), "[]");
    EXPECT_EQ(ids(open().state().panels), QStringList{PanelDefinition::fromJson(json::parse(spinal)).id()});

    // With no assets at all and no panel file, the store falls back to a single built-in Welcome
    // panel.
    QDir(assets.path()).removeRecursively();
    QFile::remove(panelsFile());
    const PanelsState& s = open().state();
    ASSERT_EQ(s.panels.size(), 1);
    const PanelDefinition& welcome = s.panels.first();
    EXPECT_EQ(welcome.title(), "Welcome");
    EXPECT_EQ(welcome.accentHex(), "#3B82F6");
    EXPECT_EQ(s.selectedPanelId, welcome.id());
    ASSERT_EQ(welcome.buttons().size(), 1);
    const PanelButton& hello = welcome.buttons().first();
    EXPECT_EQ(hello.label(), "Hello");
    EXPECT_EQ(hello.output(), "Hello, ");
    // The same geometry as the fixture's button() defaults.
    EXPECT_EQ(QList<double>({hello.x(), hello.y(), hello.width(), hello.height()}),
              QList<double>({20, 20, 60, 30}));
    EXPECT_EQ(hello.colorHex(), "#3B82F6");
    // None of the optional button styling fields are set on the Welcome button.
    EXPECT_FALSE(hello.textColorHex() || hello.fontSize() || hello.cornerRadius() || hello.imagePath());
    // The Welcome panel is written to the panel file like any other fallback.
    EXPECT_EQ(ids(panelsOnDisk()), QStringList{welcome.id()});
}

TEST_F(PanelsStoreLoadingTest, FailedDefaultWriteEndsWithNoPanelsAndNotLoading)
{
    // The first write is the defaults write for a first start with no panel file, so that write
    // fails.
    writer.failNext = 1;
    PanelsStore& s = open();
    EXPECT_FALSE(s.state().isLoading);
    EXPECT_TRUE(s.state().panels.isEmpty());
    // A failed write is not a failed load: nothing was unreadable, so there is no emergency copy
    // to offer.
    EXPECT_FALSE(s.state().loadFailed);
    // Said, not only logged.
    EXPECT_EQ(s.state().saveFailure, "disk full");
    EXPECT_EQ(s.state().failedSaves, 1);
}

TEST_F(PanelsStoreLoadingTest, DefaultPanelsWrittenAheadAreTheFirstLoadsOwnAndNotWrittenAgain)
{
    // writeDefaultPanelsAhead writes the defaults through the writer before any store exists and
    // leaves a mark; the first store takes that result and clears the mark instead of writing
    // again, so writes stays at one whether the early write succeeded or failed.
    const QStringList defaultIds = ids(bundledDefaults());
    const struct
    {
        const char* name;
        bool writeFails;
    } cases[] = {{"written", false}, {"write failed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no panel file and an empty write record so the single-write count
        // is this case's own.
        QFile::remove(panelsFile());
        writer.writes.clear();
        writer.failNext = c.writeFails ? 1 : 0;
        writeDefaultPanelsAhead(":/assets/default_panels",
                                [this](const QList<PanelDefinition>& panels) { writer.write(panels); });
        ASSERT_TRUE(hasDefaultPanelsWrittenAhead());

        PanelsStore& s = open();
        EXPECT_FALSE(hasDefaultPanelsWrittenAhead());
        EXPECT_EQ(writer.writes.size(), 1);
        EXPECT_FALSE(s.state().isLoading);
        EXPECT_FALSE(s.state().loadFailed);
        // An early write that failed is reported as the store's own save failure, with no panels
        // held.
        if (c.writeFails) {
            EXPECT_TRUE(s.state().panels.isEmpty());
            EXPECT_EQ(s.state().saveFailure, "disk full");
            EXPECT_EQ(s.state().failedSaves, 1);
        } else {
            EXPECT_EQ(ids(s.state().panels), defaultIds);
            EXPECT_EQ(s.state().selectedPanelId, defaultIds.first());
            EXPECT_EQ(ids(panelsOnDisk()), defaultIds);
            EXPECT_FALSE(s.state().saveFailure);
        }
    }
}

TEST_F(PanelsStoreLoadingTest, APanelFileReadAheadIsTheFirstLoadsOwnAndNotReadAgain)
{
    // The file on disk holds a different panel, so a store that read the file again would show "On
    // disk" instead of the panels read ahead.
    writeBytes(panelsFile(), PanelsFile::encode({panel("On disk")}));
    const QString copy = support.scratch() + "/copy.json";
    const struct
    {
        const char* name;
        PanelsLoadResult ahead;
    } cases[] = {
        {"loaded", {std::nullopt, PanelsLoadOutcome::loaded, {panel("Read ahead"), panel("Second")}}},
        {"load failed", {copy, PanelsLoadOutcome::loadFailed, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The store uses the kept result in place of reading the file, takes it so nothing is left
        // to take afterwards, and writes nothing in either case.
        keepPanelsReadAhead(c.ahead);
        const PanelsState& s = open().state();
        EXPECT_FALSE(takePanelsReadAhead());
        EXPECT_FALSE(s.isLoading);
        EXPECT_EQ(ids(s.panels), ids(c.ahead.panels));
        EXPECT_EQ(s.loadFailed, c.ahead.outcome == PanelsLoadOutcome::loadFailed);
        EXPECT_EQ(s.emergencyBackupPath, c.ahead.emergencyBackupPath);
        EXPECT_TRUE(writer.writes.isEmpty());
    }
}

TEST_F(PanelsStoreLoadingTest, UnreadableFileKeepsTheLaunchFileForASuccessfulRetry)
{
    // The launch file is set before the failing load, so the store must keep it pending rather
    // than import it into an unreadable list.
    setLaunchFile();
    writeBytes(panelsFile(), "{ broken");
    PanelsStore& s = open();
    EXPECT_TRUE(s.state().loadFailed);
    // A failed load writes no template: the folder is either absent or empty.
    EXPECT_FALSE(QDir(templatesFolder()).exists() && !entries(templatesFolder()).isEmpty());

    // Still unreadable: failed again, with a fresh copy.
    time.clock.advanceMs(1);
    const std::optional<QString> firstCopy = s.state().emergencyBackupPath;
    // The file is still unreadable, so the retry fails again and adds a second copy.
    await(s.retryLoadAfterFailure());
    EXPECT_TRUE(s.state().loadFailed);
    ASSERT_TRUE(s.state().emergencyBackupPath);
    EXPECT_NE(s.state().emergencyBackupPath, firstCopy);
    EXPECT_EQ(emergencyCopies().size(), 2);

    // The user moved the file away: the retry writes the defaults and takes the launch file.
    QFile::remove(panelsFile());
    // With the file gone the retry falls back to the defaults, then appends the launch panel after
    // them and saves both.
    await(s.retryLoadAfterFailure());
    EXPECT_FALSE(s.state().loadFailed);
    EXPECT_EQ(ids(s.state().panels).mid(0, 4), ids(bundledDefaults()));
    EXPECT_EQ(titles(s.state().panels).mid(4), QStringList({"Launched"}));
    EXPECT_EQ(ids(panelsOnDisk()), ids(s.state().panels));
    // The retry consumed the launch path, so none is pending any more.
    EXPECT_EQ(launch.consumePendingPath(), std::nullopt);

    // Outside the failed state a retry does nothing.
    const QByteArray before = readBytes(panelsFile());
    await(s.retryLoadAfterFailure());
    s.startFreshAfterLoadFailure();
    EXPECT_EQ(readBytes(panelsFile()), before);
}

// Backups on a drive that is absent, or a file where the folder belongs: the panels load all the
// same, the state says once why backups fail, and a launch file and a restore add to the panels on
// disk. Once the folder can be made again, the next snapshot clears the failure.
TEST_F(PanelsStoreLoadingTest, ABackupFolderThatCannotBeMadeNeverCostsThePanels)
{
    // Two ways the backup root cannot be a folder: a regular file in its place, or a link whose
    // target does not exist.
    const struct
    {
        const char* name;
        std::function<void(const QString&)> breakFolder;
    } cases[] = {
        {"a regular file",
         [](const QString& folder) {
             writeBytes(folder, "not a folder");
         }},
        {"a dangling link",
         [this](const QString& folder) {
             ASSERT_TRUE(QFile::link(support.scratch() + "/unplugged-drive/Backups", folder));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's store goes first, then whatever stands at the backup root is
        // removed, whether a file, a link or a folder, before this case breaks it again.
        store.reset();
        QFile::remove(backupRoot());
        QDir(backupRoot()).removeRecursively();
        c.breakFolder(backupRoot());
        // A snapshot on every change makes the save after importing the launch file try to
        // snapshot too.
        settings.autoBackupEnabled = true;
        settings.backupInterval = BackupInterval::onChange;
        writePanelsFile({panel("Neck"), panel("Back")});
        setLaunchFile();

        PanelsStore& s = open();
        EXPECT_FALSE(s.state().loadFailed);
        EXPECT_EQ(titles(s.state().panels), QStringList({"Neck", "Back", "Launched"}));
        // The launch import was saved to disk even though its snapshot could not be taken.
        EXPECT_EQ(titles(panelsOnDisk()), titles(s.state().panels));
        ASSERT_TRUE(s.state().backupFailure);
        // The message names the backup folder, so the user can tell which place failed.
        EXPECT_TRUE(s.state().backupFailure->contains("Backups")) << s.state().backupFailure->toStdString();
        // Said at the load; the save's snapshot failing the same way is not said again.
        EXPECT_EQ(s.state().failedBackups, 1);

        const QString backup = support.scratch() + "/backup.json";
        writeBytes(backup, PanelsFile::encode({panel("Restored")}));
        // A restore adds its one panel and saves it; the snapshot failing once more does not raise
        // the count.
        EXPECT_EQ(s.restoreFromBackupFile(backup), 1);
        EXPECT_EQ(titles(panelsOnDisk()), QStringList({"Neck", "Back", "Launched", "Restored"}));
        EXPECT_EQ(s.state().failedBackups, 1);
        EXPECT_FALSE(s.state().saveFailure);

        // The drive is back: the next save's snapshot works and the failure is over.
        QFile::remove(backupRoot());
        time.clock.advanceMs(600 * 1000);
        s.newPanel();
        EXPECT_FALSE(s.state().backupFailure);
        // The newest automatic snapshot has the advanced clock time, so newPanel's save did
        // snapshot.
        EXPECT_EQ(BackupManager(backupRoot()).newestAutomaticSnapshotTime(std::nullopt), time.clock.now());
    }
}

// The first load makes the default backup folder, on a first start too, and removes what a
// snapshot stopped midway left behind.
TEST_F(PanelsStoreLoadingTest, TheFirstLoadMakesTheBackupFolderAndClearsIncompleteSnapshots)
{
    // A fresh support folder has no backup folder until the first load makes it.
    ASSERT_FALSE(QFileInfo::exists(backupRoot()));
    open();
    EXPECT_TRUE(QFileInfo(backupRoot()).isDir());
    EXPECT_FALSE(store->state().backupFailure);

    store.reset();
    // A dot-prefixed incomplete snapshot folder beside a complete, named one; the load removes
    // only the incomplete one.
    writeBytes(snapshotsFolder() + "/.incomplete-4242-1/panels.json", "[");
    writeBytes(snapshotsFolder() + "/2026-03-01 10-00-00/panels.json", "[]");
    open();
    EXPECT_EQ(entries(snapshotsFolder()), QStringList({"2026-03-01 10-00-00"}));
    EXPECT_FALSE(QFileInfo::exists(snapshotsFolder() + "/.incomplete-4242-1"));
}

// A store whose first start could not write the default panels holds none; when a panel file
// appears meanwhile (another instance wrote it), an import never writes over it.
TEST_F(PanelsStoreLoadingTest, AStoreThatNeverReadThePanelFileNeverWritesOverIt)
{
    // The defaults write fails, so this store never held panels read from any file.
    writer.failNext = 1;
    PanelsStore& s = open();
    ASSERT_TRUE(s.state().panels.isEmpty());
    // The panel file now appears as if written by another program or instance.
    writePanelsFile({panel("Written elsewhere")});
    const QByteArray before = readBytes(panelsFile());
    const QString file = support.scratch() + "/New.pnx";
    writeBytes(file, json::dump(panel("New").toJson()));

    // The import returns zero and leaves the file byte for byte as it was; the state reports a
    // save failure rather than adding the panel.
    EXPECT_EQ(s.importPanelFromPath(file), 0);
    EXPECT_EQ(readBytes(panelsFile()), before);
    EXPECT_TRUE(s.state().panels.isEmpty());
    EXPECT_TRUE(s.state().saveFailure);
}

TEST_F(PanelsStoreLoadingTest, StartFreshReplacesTheUnreadableFileAndLeavesTheLaunchFilePending)
{
    setLaunchFile();
    // Valid JSON, but its elements are not panels, so the load fails and a copy is made.
    writeBytes(panelsFile(), "[1, 2, 3]");
    PanelsStore& s = open();
    ASSERT_TRUE(s.state().loadFailed);
    const std::optional<QString> copy = s.state().emergencyBackupPath;
    ASSERT_TRUE(copy);

    // Start Fresh keeps the copy path, writes the defaults over the unreadable file and refreshes
    // the templates.
    s.startFreshAfterLoadFailure();
    EXPECT_FALSE(s.state().loadFailed);
    EXPECT_EQ(s.state().emergencyBackupPath, copy);
    EXPECT_EQ(readBytes(*copy), "[1, 2, 3]");
    EXPECT_EQ(ids(s.state().panels), ids(bundledDefaults()));
    EXPECT_EQ(s.state().selectedPanelId, bundledDefaults().first().id());
    EXPECT_EQ(ids(panelsOnDisk()), ids(bundledDefaults()));
    ASSERT_TRUE(waitForTemplates());
    EXPECT_EQ(QDir(templatesFolder()).entryList({"*.pnx"}, QDir::Files).size(), 4);
    // Unlike a successful retry, Start Fresh leaves the launch file pending.
    EXPECT_TRUE(launch.consumePendingPath().has_value());
}

TEST_F(PanelsStoreLoadingTest, StartFreshRefusesWhileTheUnreadableFileHasNoCopy)
{
    // Something already holds the copy's name, so the load cannot copy the file aside.
    QDir().mkpath(backupRoot() + "/panels_emergency_2026-03-04T09-00-00.000.json");
    writeBytes(panelsFile(), "{ broken");
    PanelsStore& s = open();
    ASSERT_TRUE(s.state().loadFailed);
    ASSERT_FALSE(s.state().emergencyBackupPath);

    // Start Fresh refuses by throwing; the message must say the file could not be copied, and the
    // file and failed state are left as they were.
    const QString message = thrownBy([&] { s.startFreshAfterLoadFailure(); }).value_or(QString());
    EXPECT_TRUE(message.contains("could not be copied")) << message.toStdString();
    EXPECT_TRUE(s.state().loadFailed);
    EXPECT_EQ(readBytes(panelsFile()), "{ broken");

    // Once the copy can be made, Start Fresh makes it before writing.
    time.clock.advanceMs(5);
    s.startFreshAfterLoadFailure();
    EXPECT_FALSE(s.state().loadFailed);
    ASSERT_TRUE(s.state().emergencyBackupPath);
    EXPECT_EQ(readBytes(*s.state().emergencyBackupPath), "{ broken");
    EXPECT_EQ(ids(panelsOnDisk()), ids(bundledDefaults()));
}

// Derived values: displayButtons shows the working buttons while editing and the selected panel's
// buttons otherwise; a placing id counts only while viewing and only for a button the shown panel
// holds; canQuickUndo is false in every case here.
TEST(PanelsStateTest, DerivedValues)
{
    const PanelButton a = button("A");
    const PanelDefinition shown = panel("Shown", {a});
    struct Case
    {
        const char* name;
        PanelsState state;
        QStringList display;
        std::optional<QString> placing;
        bool canQuickUndo;
    };
    // Each state is built from the one before: viewing adds a selection, a placing id and one undo
    // entry; editing adds working buttons and a quick-edit undo entry and clears the undo stack.
    PanelsState none;
    none.panels = {shown};
    PanelsState viewing = none;
    viewing.selectedPanelId = shown.id();
    viewing.placingButtonId = a.id();
    viewing.undoStack = {{}};
    PanelsState editing = viewing;
    editing.isEditing = true;
    editing.workingButtons = {button("W")};
    editing.quickEditUndoStack = {{{}, shown.id()}};
    editing.undoStack.clear();
    // A placing id that no button on the panel has.
    PanelsState placingGone = viewing;
    placingGone.placingButtonId = QStringLiteral("not on the panel");
    // A selection naming a panel that the list does not hold.
    PanelsState missing = none;
    missing.selectedPanelId = QStringLiteral("deleted");

    const Case cases[] = {
        {"no panel selected", none, {}, std::nullopt, false},
        {"selected id without a panel", missing, {}, std::nullopt, false},
        {"viewing, placing a shown button", viewing, {"A"}, a.id(), false},
        {"editing ignores placing and quick undo", editing, {"W"}, std::nullopt, false},
        {"placing a button not shown", placingGone, {"A"}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(labels(c.state.displayButtons()), c.display);
        EXPECT_EQ(c.state.activePlacingButtonId(), c.placing);
        EXPECT_EQ(c.state.canQuickUndo(), c.canQuickUndo);
    }
}

// copyWith keeps every field left out of its argument and clears an optional field only when it is
// given as an explicit empty value.
TEST(PanelsStateTest, CopyWithKeepsLeftOutFieldsAndClearsOnExplicitNone)
{
    PanelsState s;
    s.lastEditedButtonID = QStringLiteral("b");
    s.emergencyBackupPath = QStringLiteral("/copy");
    s.placingButtonId = QStringLiteral("p");
    s.loadFailed = true;

    // Only isLoading is given, so the flag and all three optional fields keep their values.
    const PanelsState kept = s.copyWith({.isLoading = true});
    EXPECT_TRUE(kept.isLoading && kept.loadFailed);
    EXPECT_EQ(kept.lastEditedButtonID, "b");
    EXPECT_EQ(kept.emergencyBackupPath, "/copy");
    EXPECT_EQ(kept.placingButtonId, "p");

    const PanelsState cleared = s.copyWith({.lastEditedButtonID = std::nullopt,
                                            .emergencyBackupPath = std::nullopt,
                                            .placingButtonId = std::nullopt});
    EXPECT_FALSE(cleared.lastEditedButtonID || cleared.emergencyBackupPath || cleared.placingButtonId);
    // Clearing the optionals leaves the untouched flag as it was.
    EXPECT_TRUE(cleared.loadFailed);
}

// The identity of a file on disk: a rewrite through a temporary file gives a new one.
ino_t inodeOf(const QString& path)
{
    struct stat info = {};
    // stat returns zero on success; any failure gives inode zero, which no test here expects for
    // an existing file.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

QString templatePath(const QString& folder, const PanelDefinition& p)
{
    // A template is named after its panel's title with a .pnx extension.
    return folder + "/" + p.title() + ".pnx";
}

TEST_F(PanelsStoreLoadingTest, TemplatesRefreshInStepsAndRewriteOnlyTemplatesThatChange)
{
    // As large as the panel files people keep: 1,000 panels of 20 buttons.
    QList<PanelDefinition> many;
    // Every button differs in label and position, so each panel and its template are distinct.
    for (int i = 0; i < 1000; ++i) {
        QList<PanelButton> buttons;
        for (int b = 0; b < 20; ++b) {
            buttons.append(button(QString("P%1 B%2").arg(i).arg(b), 10 + b, 20 + 10 * b));
        }
        many.append(panel(QString("Panel %1").arg(i), buttons));
    }
    writePanelsFile(many);
    // open() waits for the load only, not for the refresh.
    open();
    // The load has ended, the refresh has not: it goes on in later turns of the event loop.
    EXPECT_TRUE(store->isRefreshingTemplates());
    // Fewer than all 1,000 templates exist right after the load, so the refresh is still working
    // through them in steps.
    EXPECT_LT(QDir(templatesFolder()).entryList({"*.pnx"}, QDir::Files).size(), 1000);
    ASSERT_TRUE(waitForTemplates());
    const QList<PanelDefinition> loaded = store->state().panels;
    ASSERT_EQ(loaded.size(), 1000);
    // Each template's inode is recorded to tell later which files were rewritten.
    QList<ino_t> inodes;
    for (const PanelDefinition& p : loaded) {
        ASSERT_EQ(readBytes(templatePath(templatesFolder(), p)), json::dump(p.toJson()))
            << p.title().toStdString();
        inodes.append(inodeOf(templatePath(templatesFolder(), p)));
    }

    // One panel changed in the file and one template spoiled by hand: only those two are written.
    QList<PanelDefinition> changed = loaded;
    // Button 3 of panel 7 is renamed, so only that panel's template content changes.
    QList<PanelButton> buttons = changed[7].buttons();
    buttons[3] = buttons[3].copyWith({.label = QStringLiteral("renamed")});
    changed[7] = changed[7].copyWith({.buttons = buttons});
    writePanelsFile(changed);
    // Template 8 is overwritten with other bytes while its panel stays the same in the file.
    writeBytes(templatePath(templatesFolder(), loaded[8]), "{}");
    // The old store goes before the reopen, so its refresh cannot also write templates.
    store.reset();
    open();
    ASSERT_TRUE(waitForTemplates());
    for (int i = 0; i < changed.size(); ++i) {
        const QString path = templatePath(templatesFolder(), changed[i]);
        EXPECT_EQ(readBytes(path), json::dump(changed[i].toJson())) << i;
        // Only panels 7 and 8 get new files; every other template keeps its inode, so it was left
        // unwritten.
        if (i == 7 || i == 8) {
            EXPECT_NE(inodeOf(path), inodes[i]) << i;
        } else {
            EXPECT_EQ(inodeOf(path), inodes[i]) << i;
        }
    }
}

TEST_F(PanelsStoreLoadingTest, HeldTemplatesRefreshWaitsForItsRelease)
{
    writePanelsFile({panel("Neck", {button("A")}), panel("Back")});
    // Not waiting for the load lets the hold be set before the load ends.
    open(false);
    store->holdTemplatesRefresh(true);
    ASSERT_TRUE(waitFor(store->loading()));
    // Ten event-loop turns pass while held, and still no template is written.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(entries(templatesFolder()).isEmpty());
    EXPECT_TRUE(store->isRefreshingTemplates());

    // Released, the refresh runs to its end; entries() sorts by name.
    store->holdTemplatesRefresh(false);
    ASSERT_TRUE(waitForTemplates());
    EXPECT_EQ(entries(templatesFolder()), (QStringList{"Back.pnx", "Neck.pnx"}));
}

} // namespace
