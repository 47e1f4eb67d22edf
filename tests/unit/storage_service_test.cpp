/*
 * Tests StorageService, which keeps the panels file in a support folder under XDG_DATA_HOME, and
 * LaunchFileService, which picks a panel file from launch arguments. Each fixture test points
 * XDG_DATA_HOME at a temporary folder and sets the application name before initialize, then
 * restores both afterwards. Loads run through the asynchronous loadPanels and are waited on. A
 * ScriptedReader can be swapped in to feed locked or failed reads, and ScopedTime fixes the clock
 * and records scheduler waits. The tests cover load outcomes, emergency copies, refused
 * non-regular files, retries on a locked file, exact saves, saves that fill a small tmpfs, and raw
 * map reads.
 */
#include "services/launch_file_service.h"
#include "services/panels_file.h"
#include "services/storage_service.h"
#include "support/async_wait.h"
#include "support/fake_time.h"
#include "support/scoped_tmpfs.h"
#include "utils/file_io.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

#include <deque>

using namespace qb;
using json::Json;

namespace {

// Returns the marker "<missing>" when the file cannot be opened, so an absent file compares as its
// own value.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return "<missing>";
    }
    return file.readAll();
}

// Truncate makes a shorter write replace all of the old content. A failed ASSERT returns only from
// this helper, not from the calling test.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Hands out scripted read results; once the script is used up it reads the real file.
class ScriptedReader final : public PanelsFileReader
{
public:
    explicit ScriptedReader(std::deque<Result> script) : m_script(std::move(script)) {}
    // Counts every call, scripted or not, so a test can check how many reads one load made.
    Result read(const QString& path) override
    {
        ++reads;
        if (m_script.empty()) {
            // Once the script is used up, a new real reader reads the file from disk.
            return QFilePanelsFileReader().read(path);
        }
        Result r = m_script.front();
        m_script.pop_front();
        return r;
    }
    int reads = 0;

private:
    std::deque<Result> m_script;
};

class StorageServiceTest : public ::testing::Test
{
protected:
    // XDG_DATA_HOME and the application name are set before initialize because the support folder
    // is found from them. The backup root lies two levels down in the temporary home and is not
    // created here.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_oldHome = qgetenv("XDG_DATA_HOME");
        m_oldName = QCoreApplication::applicationName();
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        QCoreApplication::setApplicationName(QStringLiteral("Quillbeam"));
        storage.initialize();
        backupRoot = QDir(m_home.path()).filePath(QStringLiteral("backup-root/nested"));
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", m_oldHome);
        QCoreApplication::setApplicationName(m_oldName);
    }

    // Waits for the asynchronous load with test::waitFor and fails the test if that returns false.
    PanelsLoadResult load()
    {
        QFuture<PanelsLoadResult> f = storage.loadPanels(backupRoot);
        EXPECT_TRUE(test::waitFor(f));
        return f.result();
    }

    QStringList emergencyCopies() const
    {
        // Emergency copies are found by their name pattern in the backup root itself.
        return QDir(backupRoot).entryList({QStringLiteral("panels_emergency_*.json")}, QDir::Files);
    }

    QTemporaryDir m_home;
    QByteArray m_oldHome;
    QString m_oldName;
    StorageService storage;
    QString backupRoot;
};

// One well-formed panel with an id, a title and no buttons.
const char* const goodPanel = R"({"id":"p1","title":"One","buttons":[]})";

} // namespace

TEST_F(StorageServiceTest, SupportFolderFollowsXdgDataHome)
{
    // initialize makes the support folder, but neither the panels file nor the Backups folder.
    EXPECT_EQ(storage.appDirectory(), QDir(m_home.path()).filePath("Quillbeam"));
    EXPECT_TRUE(QFileInfo(storage.appDirectory()).isDir());
    EXPECT_EQ(storage.panelsFilePath(), storage.appDirectory() + "/panels.json");
    EXPECT_EQ(storage.defaultBackupsDirectoryPath(), storage.appDirectory() + "/Backups");
    EXPECT_FALSE(QFileInfo::exists(storage.panelsFilePath()));
    EXPECT_FALSE(QFileInfo::exists(storage.defaultBackupsDirectoryPath()));
}

TEST_F(StorageServiceTest, LoadOutcomes)
{
    struct Case
    {
        const char* name;
        std::optional<QByteArray> file;
        PanelsLoadOutcome outcome;
        int panels;
        bool emergencyCopy;
    };
    // The first entry is whole, and one of the other two is rejected, so two panels load.
    const QByteArray mixed = QByteArray("[") + goodPanel +
                             R"(, {"title":"Bad","buttons":[{"label":"x"}]}, )" +
                             R"({"id":"p3","title":"Three"}])";
    // A file that loads but loses an entry is still copied away, as a failed one is. A file that
    // yields no panels fails, unless it is a real empty list. Invalid UTF-8 fails whether it sits
    // inside a string or not.
    const Case cases[] = {
        {"no file", std::nullopt, PanelsLoadOutcome::noFile, 0, false},
        {"empty list", QByteArray("[]"), PanelsLoadOutcome::loaded, 0, false},
        {"good", QByteArray("[") + goodPanel + "]", PanelsLoadOutcome::loaded, 1, false},
        {"object", QByteArray(goodPanel), PanelsLoadOutcome::loadFailed, 0, true},
        {"truncated", QByteArray("[") + QByteArray(goodPanel).left(20), PanelsLoadOutcome::loadFailed, 0,
         true},
        {"empty file", QByteArray(""), PanelsLoadOutcome::loadFailed, 0, true},
        {"some bad", mixed, PanelsLoadOutcome::loaded, 2, true},
        {"all bad", QByteArray(R"([1, {"title":3}, {"buttons":[{}]}])"), PanelsLoadOutcome::loadFailed, 0,
         true},
        {"bad UTF-8", QByteArray("[{\"id\":\"p\",\"title\":\"caf\xe9\"}]"), PanelsLoadOutcome::loadFailed, 0,
         true},
        {"bad UTF-8 outside strings", QByteArray("[\xef\xbb]"), PanelsLoadOutcome::loadFailed, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no backup folder and no panel file, so earlier copies are not
        // counted.
        QDir(backupRoot).removeRecursively();
        QFile::remove(storage.panelsFilePath());
        if (c.file) {
            writeAll(storage.panelsFilePath(), *c.file);
        }
        const PanelsLoadResult r = load();
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.panels.size(), c.panels);
        EXPECT_EQ(r.emergencyBackupPath.has_value(), c.emergencyCopy);
        EXPECT_EQ(emergencyCopies().size(), c.emergencyCopy ? 1 : 0);
        if (r.emergencyBackupPath) {
            // The copy holds the file's bytes unchanged and sits directly in the backup root.
            EXPECT_EQ(readAll(*r.emergencyBackupPath), *c.file);
            EXPECT_EQ(QFileInfo(*r.emergencyBackupPath).absolutePath(),
                      QFileInfo(backupRoot).absoluteFilePath());
        }
        // Loading never writes the panel file.
        EXPECT_EQ(readAll(storage.panelsFilePath()), c.file.value_or("<missing>"));
    }
}

TEST_F(StorageServiceTest, APanelFileThatIsNoRegularFileFailsToLoadAtOnce)
{
    // A fifo would block the read for ever, a link to /dev/zero would grow without end; both are
    // refused before reading, with the failed load's recovery screen and no copy of them.
    struct Case
    {
        const char* name;
        std::function<bool(const QString&)> make;
    };
    const Case cases[] = {
        {"a fifo",
         [](const QString& p) {
             // Makes a named pipe readable and writable by the owner only.
             return ::mkfifo(p.toLocal8Bit().constData(), 0600) == 0;
         }},
        {"a link to /dev/zero",
         [](const QString& p) {
             return QFile::link("/dev/zero", p);
         }},
        {"a folder",
         [](const QString& p) {
             return QDir().mkdir(p);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(storage.panelsFilePath());
        // An earlier case can leave a folder at the path, which QFile::remove does not delete, so
        // rmdir is tried too.
        QDir().rmdir(storage.panelsFilePath());
        ASSERT_TRUE(c.make(storage.panelsFilePath()));
        const PanelsLoadResult result = load();
        EXPECT_EQ(result.outcome, PanelsLoadOutcome::loadFailed);
        EXPECT_FALSE(result.emergencyBackupPath);
        EXPECT_EQ(emergencyCopies(), QStringList());
        // readPanelsFileMaps refuses the same three kinds of path.
        EXPECT_FALSE(storage.readPanelsFileMaps());
    }
    QFile::remove(storage.panelsFilePath());
    QDir().rmdir(storage.panelsFilePath());
}

TEST_F(StorageServiceTest, EmergencyCopyIsNamedByLocalTime)
{
    test::ScopedTime time(QDateTime(QDate(2025, 3, 4), QTime(9, 15, 30, 123), Qt::LocalTime));
    writeAll(storage.panelsFilePath(), "not json");
    const PanelsLoadResult r = load();
    ASSERT_TRUE(r.emergencyBackupPath);
    // The name carries the local time with dashes between hours, minutes and seconds, and
    // milliseconds after a dot.
    EXPECT_EQ(QFileInfo(*r.emergencyBackupPath).fileName(), "panels_emergency_2025-03-04T09-15-30.123.json");
}

TEST_F(StorageServiceTest, EmergencyCopyFailureStillReportsLoadFailed)
{
    writeAll(storage.panelsFilePath(), "{");
    // A file where the backup root should be: the folder cannot be made.
    backupRoot = QDir(m_home.path()).filePath("blocked");
    writeAll(backupRoot, "x");
    const PanelsLoadResult r = load();
    // The load still reports failure; the missing copy shows only as an empty emergencyBackupPath.
    EXPECT_EQ(r.outcome, PanelsLoadOutcome::loadFailed);
    EXPECT_FALSE(r.emergencyBackupPath);
}

TEST_F(StorageServiceTest, LockedFileIsReadAgainAfter300Ms)
{
    writeAll(storage.panelsFilePath(), QByteArray("[") + goodPanel + "]");
    // Each scripted Result has no content, a flag saying whether the file was locked, and a reason
    // text.
    const PanelsFileReader::Result locked{std::nullopt, true, QStringLiteral("sharing violation")};
    const PanelsFileReader::Result otherError{std::nullopt, false, QStringLiteral("access denied")};
    struct Case
    {
        const char* name;
        std::deque<PanelsFileReader::Result> script;
        PanelsLoadOutcome outcome;
        QList<int> waits;
        int reads;
    };
    // A locked read is tried once more after a single 300 ms scheduler wait. A second locked read
    // fails the load, and any other error fails at once without waiting.
    const Case cases[] = {
        {"released in time", {locked}, PanelsLoadOutcome::loaded, {300}, 2},
        {"stays locked", {locked, locked}, PanelsLoadOutcome::loadFailed, {300}, 2},
        {"other error, no retry", {otherError}, PanelsLoadOutcome::loadFailed, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScopedTime time(QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::LocalTime));
        auto reader = std::make_unique<ScriptedReader>(c.script);
        // A raw pointer is kept to read the count after ownership moves into the service.
        ScriptedReader* raw = reader.get();
        storage.setReader(std::move(reader));
        const PanelsLoadResult r = load();
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(time.scheduler.waits, c.waits);
        EXPECT_EQ(raw->reads, c.reads);
        // Failed cases leave an emergency copy, so the backup root is cleared before the next
        // case.
        QDir(backupRoot).removeRecursively();
    }
    storage.setReader(nullptr);
}

TEST_F(StorageServiceTest, AtOnceGivesTheLoadWithoutWaitingAndNothingForALockedFile)
{
    writeAll(storage.panelsFilePath(), QByteArray("[") + goodPanel + "]");
    test::ScopedTime time(QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::LocalTime));
    auto reader = std::make_unique<ScriptedReader>(
        std::deque<PanelsFileReader::Result>{{std::nullopt, true, QStringLiteral("sharing violation")}});
    ScriptedReader* raw = reader.get();
    storage.setReader(std::move(reader));
    // loadPanelsAtOnce never waits: a locked read gives no result at all. The next call finds the
    // script used up and reads the real file.
    EXPECT_FALSE(storage.loadPanelsAtOnce(backupRoot));
    const std::optional<PanelsLoadResult> released = storage.loadPanelsAtOnce(backupRoot);
    ASSERT_TRUE(released);
    EXPECT_EQ(released->outcome, PanelsLoadOutcome::loaded);
    EXPECT_EQ(released->panels.size(), 1);
    EXPECT_EQ(raw->reads, 2);
    EXPECT_TRUE(time.scheduler.waits.isEmpty());
    storage.setReader(nullptr);
}

TEST_F(StorageServiceTest, SaveWritesExactBytesAtomically)
{
    // The old content is longer than the new, so any leftover bytes would show in the comparison
    // below.
    writeAll(storage.panelsFilePath(), "old content that is longer than the new one ....................");
    const PanelButton b(QStringLiteral("b1"), QStringLiteral("Hi \"you\"\n"), QStringLiteral("ü"), 20, 0, 60,
                        30);
    const QList<PanelDefinition> panels{
        PanelDefinition(QStringLiteral("p1"), QStringLiteral("One"), QStringLiteral("#FF0000"), {b}),
        PanelDefinition(QStringLiteral("p2"), QStringLiteral("Two"))};
    storage.savePanels(panels);
    // The encoding is fixed: two-space indents, fields in a set order, unset optional fields
    // written as null, and numbers with a decimal point. Quotes and newlines are escaped, and
    // non-ASCII text is written unescaped.
    const QByteArray expected = "[\n"
                                "  {\n"
                                "    \"id\": \"p1\",\n"
                                "    \"title\": \"One\",\n"
                                "    \"accentHex\": \"#FF0000\",\n"
                                "    \"buttons\": [\n"
                                "      {\n"
                                "        \"id\": \"b1\",\n"
                                "        \"label\": \"Hi \\\"you\\\"\\n\",\n"
                                "        \"output\": \"\xc3\xbc\",\n"
                                "        \"imagePath\": null,\n"
                                "        \"x\": 20.0,\n"
                                "        \"y\": 0.0,\n"
                                "        \"width\": 60.0,\n"
                                "        \"height\": 30.0,\n"
                                "        \"colorHex\": null,\n"
                                "        \"textColorHex\": null,\n"
                                "        \"fontSize\": null,\n"
                                "        \"cornerRadius\": null\n"
                                "      }\n"
                                "    ]\n"
                                "  },\n"
                                "  {\n"
                                "    \"id\": \"p2\",\n"
                                "    \"title\": \"Two\",\n"
                                "    \"accentHex\": null,\n"
                                "    \"buttons\": []\n"
                                "  }\n"
                                "]";
    EXPECT_EQ(readAll(storage.panelsFilePath()).toStdString(), expected.toStdString());
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(storage.appDirectory()).entryList(QDir::Files | QDir::Hidden), QStringList{"panels.json"});

    // An empty list is written as [] with no line breaks.
    storage.savePanels({});
    EXPECT_EQ(readAll(storage.panelsFilePath()), "[]");
}

TEST_F(StorageServiceTest, FailedSaveKeepsTheOldFileAndReportsTheError)
{
    // The file's place is taken by a folder: the write cannot complete.
    QDir(storage.appDirectory()).mkdir("panels.json");
    // savePanels reports failure by throwing Error, and the folder standing in the file's place is
    // left as it was.
    EXPECT_THROW(storage.savePanels({PanelDefinition(QStringLiteral("p"), QStringLiteral("T"))}), Error);
    EXPECT_TRUE(QFileInfo(storage.panelsFilePath()).isDir());
}

// A large save is written piece by piece as it is encoded: when the disk fills after some of the
// pieces, the old file stays whole, nothing is left beside it, and the room is given back.
TEST(StorageServiceSave, ASaveThatRunsOutOfRoomMidwayKeepsTheOldFile)
{
    // A 2 MB tmpfs; if it cannot be mounted, the test is skipped instead of failed.
    test::ScopedTmpfs fs(2 * 1024 * 1024);
    if (!fs.mounted()) {
        GTEST_SKIP() << "needs a real tmpfs: " << fs.skipReason().toStdString();
    }
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", fs.path().toUtf8());
    StorageService storage;
    storage.initialize();
    // The variable is restored right after initialize; the later saves still go to the tmpfs
    // folder the service found then.
    qputenv("XDG_DATA_HOME", oldHome);

    // Each panel has 20 buttons whose output is outputLength copies of x. So 400 panels of 500
    // give about 4,000,000 characters, and 100 panels of 500 about 1,000,000.
    const auto panels = [](int count, int outputLength) {
        QList<PanelDefinition> list;
        for (int p = 0; p < count; ++p) {
            QList<PanelButton> buttons;
            for (int b = 0; b < 20; ++b) {
                buttons.append(PanelButton(QStringLiteral("b%1-%2").arg(p).arg(b), QStringLiteral("Button"),
                                           QString(outputLength, QLatin1Char('x')), b * 10.0, 0, 60, 30));
            }
            list.append(PanelDefinition(QStringLiteral("p%1").arg(p), QStringLiteral("Panel"), std::nullopt,
                                        buttons));
        }
        return list;
    };
    storage.savePanels(panels(2, 10));
    const QByteArray before = readAll(storage.panelsFilePath());

    // About 4 MB, many pieces, twice what the disk holds.
    try {
        storage.savePanels(panels(400, 500));
        ADD_FAILURE() << "the save reported success on a full disk";
    } catch (const fileio::FileError& e) {
        // The reason is the system's text for a full disk.
        EXPECT_EQ(e.reason(), "No space left on device");
    }
    EXPECT_EQ(readAll(storage.panelsFilePath()), before);
    EXPECT_EQ(QDir(storage.appDirectory()).entryList(QDir::Files | QDir::Hidden), QStringList{"panels.json"});

    const QList<PanelDefinition> fits = panels(100, 500);
    // The 1 MB save fits only if the failed save's room was given back, and its bytes equal
    // PanelsFile::encode of the same list.
    storage.savePanels(fits);
    EXPECT_EQ(readAll(storage.panelsFilePath()), PanelsFile::encode(fits));
}

// An interactive spec that cannot be read leaves interactiveSpec empty. Yet saving the loaded
// panel writes back content equal as JSON to the file, unknown keys included.
TEST_F(StorageServiceTest, UnreadableAssessmentSurvivesLoadAndSave)
{
    const QByteArray file =
        R"([{"id":"p","title":"T","accentHex":null,"buttons":[],"kind":"interactive",)"
        R"("interactiveSpec":{"items":[{"finding":{"id":"f","testName":"x","input":null}}],)"
        R"("displayVisualSummary":true,"hideValues":false,"later":[1,2]}}])";
    writeAll(storage.panelsFilePath(), file);
    const PanelsLoadResult r = load();
    ASSERT_EQ(r.outcome, PanelsLoadOutcome::loaded);
    ASSERT_EQ(r.panels.size(), 1);
    EXPECT_FALSE(r.panels[0].interactiveSpec());
    storage.savePanels(r.panels);
    EXPECT_EQ(json::parse(readAll(storage.panelsFilePath())), json::parse(file));
}

TEST_F(StorageServiceTest, ReadPanelsFileMaps)
{
    const auto maps = [this] {
        return storage.readPanelsFileMaps();
    };
    // There is no result for a missing file, a non-array or a broken file. For an array, only its
    // objects are kept, in order and unchecked, and other members are dropped.
    EXPECT_FALSE(maps().has_value());
    writeAll(storage.panelsFilePath(), "{\"a\":1}");
    EXPECT_FALSE(maps().has_value());
    writeAll(storage.panelsFilePath(), "[1");
    EXPECT_FALSE(maps().has_value());
    writeAll(storage.panelsFilePath(), R"([{"title":3}, 2, "x", {"id":"q","odd":true}])");
    const auto objects = maps();
    ASSERT_TRUE(objects.has_value());
    ASSERT_EQ(objects->size(), 2);
    EXPECT_EQ((*objects)[0], Json({{"title", 3}}));
    EXPECT_EQ((*objects)[1]["odd"], true);
}

TEST(LaunchFileService, CapturesFirstExistingPanelFile)
{
    QTemporaryDir dir;
    const auto make = [&](const QString& name) {
        const QString path = dir.filePath(name);
        writeAll(path, "[]");
        return path;
    };
    const QString text = make("notes.txt");
    const QString json = make("panels.json");
    const QString capitals = make("ASSESSMENT.IPNX");
    const QString other = make("other.pnx");
    QDir(dir.path()).mkdir("folder.pnx");

    LaunchFileService service;
    // The first argument that is an existing file ending in .pnx or .ipnx, in any letter case, is
    // taken. The program path, other extensions, a missing file and a folder are passed over.
    service.captureLaunchPath({"/usr/bin/quillbeam", text, json, dir.filePath("missing.pnx"),
                               dir.filePath("folder.pnx"), capitals, other});
    EXPECT_EQ(service.consumePendingPath(), capitals);
    // A pending path is given out once and then cleared.
    EXPECT_FALSE(service.consumePendingPath().has_value());

    // A capture with no match leaves nothing pending, and a later capture can set a path again.
    service.captureLaunchPath({text, json});
    EXPECT_FALSE(service.consumePendingPath().has_value());
    service.captureLaunchPath({other});
    EXPECT_EQ(service.consumePendingPath(), other);
}
