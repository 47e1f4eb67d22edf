/*
 * Parameterised tests run DataMigrationService::migrateIfNeeded over a table of folder layouts.
 * Each case builds an old folder, a support folder and links into <root>/outside under a temporary
 * root. It then checks whether the call threw, the completion marker, which folders remain, the
 * file contents, that link targets are untouched, and the log lines. A Qt message handler puts all
 * log output into g_log, and no line may contain the temporary root's path. Further tests run the
 * migration on a small-stack thread over a 500-level tree, and check the default folders under a
 * redirected XDG_DATA_HOME.
 */
#include "services/data_migration_service.h"

#include "support/async_wait.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>
#include <vector>

using namespace qb;

namespace {

using qb::test::writeFile;

using Files = std::vector<std::pair<QString, QByteArray>>;
using Links = std::vector<std::pair<QString, QString>>;

// Where the support folder lies relative to the old one.
enum class Layout
{
    apart,                   // <root>/data/Quillbeam and <root>/data/QuillbeamLabs/app
    noLegacy,                // the old folder does not exist
    legacyIsSupport,         // both are the same folder
    supportIsLegacyData,     // the support folder is the old folder's "Quillbeam"
    supportInsideLegacyData, // the support folder lies inside the old "Quillbeam"
    legacyIsLink,            // the old folder is a link to a folder elsewhere
};

// One row of the migration table. The fields follow aggregate order, so the optional supportLinks
// comes last and most rows leave it out.
struct Case
{
    const char* name;
    Layout layout;
    Files legacy;  // relative to the old folder
    Files support; // relative to the support folder, before the migration
    Links links;   // in the old folder, pointing into <root>/outside
    // True when migrateIfNeeded is expected to throw; the marker must then be missing.
    bool fails;
    bool legacyRemains;
    // Whether <root>/data/QuillbeamLabs, the old folder's parent, still exists afterwards.
    bool organisationRemains;
    Files expected; // in the support folder afterwards
    // Paths relative to the support folder that must be neither a file nor a dangling link.
    std::vector<QString> absent;
    const char* log;      // a line the debug log shows
    Links supportLinks{}; // in the support folder, pointing into <root>/outside
};

// 26 bytes, the size named in the "verified" and "size mismatch" log lines.
const QByteArray kPanels = R"([{"id":"a","title":"Old"}])";
const QByteArray kOtherPanels = R"([{"id":"b","title":"Neu"}])"; // same length as kPanels
const QByteArray kPrefs = R"({"settings.fontFamily":"Inter"})";

// In the second row, the support folder's own Templates/A.pnx is kept, but its preferences.json is
// replaced by the old one. In "organisation folder holding another program", "../other/keep.txt"
// lies in data/QuillbeamLabs/other, which keeps the organisation folder. In rows where the panel
// file differs, is linked or the paths overlap, the old folder is kept.
const Case kCases[] = {
    {"fresh installation", Layout::noLegacy, {}, {}, {}, false, false, false, {}, {"panels.json"}, nullptr},
    {"old folder with panels, templates, backups and images",
     Layout::apart,
     {{"preferences.json", kPrefs},
      {"Quillbeam/panels.json", kPanels},
      {"Quillbeam/Templates/A.pnx", "old A"},
      {"Quillbeam/Templates/B.pnx", "old B"},
      {"Quillbeam/Backups/2026-01-01/panels.json", kPanels},
      {"Quillbeam/PanelImages/p1/img.png", "png"}},
     {{"Templates/A.pnx", "kept A"}, {"preferences.json", "{}"}},
     {},
     false,
     false,
     false,
     {{"panels.json", kPanels},
      {"preferences.json", kPrefs},
      {"Templates/A.pnx", "kept A"},
      {"Templates/B.pnx", "old B"},
      {"Backups/2026-01-01/panels.json", kPanels},
      {"PanelImages/p1/img.png", "png"}},
     {},
     "✅ DataMigration: panels.json verified (26 bytes)"},
    {"old folder with only the preference file",
     Layout::apart,
     {{"preferences.json", kPrefs}},
     {},
     {},
     false,
     false,
     false,
     {{"preferences.json", kPrefs}},
     {"panels.json"},
     "🗑️ DataMigration: deleted old directory"},
    {"organisation folder holding another program",
     Layout::apart,
     {{"Quillbeam/panels.json", kPanels}, {"../other/keep.txt", "other"}},
     {},
     {},
     false,
     false,
     true,
     {{"panels.json", kPanels}},
     {},
     nullptr},
    {"marker already present",
     Layout::apart,
     {{"Quillbeam/panels.json", kPanels}},
     {{".migration_v1_complete", "complete"}},
     {},
     false,
     true,
     true,
     {},
     {"panels.json"},
     nullptr},
    {"panel file of another length already there",
     Layout::apart,
     {{"Quillbeam/panels.json", kPanels}, {"Quillbeam/Templates/B.pnx", "old B"}},
     {{"panels.json", "[]"}},
     {},
     false,
     true,
     true,
     {{"panels.json", "[]"}, {"Templates/B.pnx", "old B"}},
     {},
     "❌ DataMigration error: panels.json size mismatch: old=26 new=2"},
    {"panel file of the same length but other bytes already there",
     Layout::apart,
     {{"Quillbeam/panels.json", kPanels}},
     {{"panels.json", kOtherPanels}},
     {},
     false,
     true,
     true,
     {{"panels.json", kOtherPanels}},
     {},
     "❌ DataMigration error: panels.json content mismatch"},
    {"old folder is the support folder",
     Layout::legacyIsSupport,
     {{"preferences.json", kPrefs}, {"Quillbeam/panels.json", kPanels}},
     {},
     {},
     false,
     true,
     true,
     {{"preferences.json", kPrefs}, {"panels.json", kPanels}, {"Quillbeam/panels.json", kPanels}},
     {},
     "⚠️ DataMigration: could not delete old directory: "},
    {"support folder is the old data folder",
     Layout::supportIsLegacyData,
     {{"preferences.json", kPrefs}, {"Quillbeam/panels.json", kPanels}},
     {},
     {},
     false,
     true,
     true,
     {{"preferences.json", kPrefs}, {"panels.json", kPanels}},
     {},
     "⚠️ DataMigration: could not delete old directory: "},
    {"support folder inside the old data folder",
     Layout::supportInsideLegacyData,
     {{"Quillbeam/panels.json", kPanels}, {"Quillbeam/Templates/B.pnx", "old B"}},
     {},
     {},
     false,
     true,
     true,
     {{"panels.json", kPanels}, {"Templates/B.pnx", "old B"}},
     {"inner"},
     "⚠️ DataMigration: could not delete old directory: "},
    {"links inside the old folder are not followed",
     Layout::apart,
     {{"Quillbeam/panels.json", kPanels}},
     {},
     {{"Quillbeam/Templates/linked.pnx", "secret.pnx"}, {"Quillbeam/PanelImages/linked", "folder"}},
     false,
     false,
     false,
     {{"panels.json", kPanels}},
     {"Templates/linked.pnx", "PanelImages/linked"},
     nullptr},
    {"linked panel file is not taken for a copy",
     Layout::apart,
     {},
     {},
     {{"Quillbeam/panels.json", "secret.pnx"}},
     false,
     true,
     true,
     {},
     {"panels.json"},
     "❌ DataMigration error: panels.json was not found at new path after copy"},
    {"old folder that is a link is left alone",
     Layout::legacyIsLink,
     {{"Quillbeam/panels.json", kPanels}},
     {},
     {},
     false,
     true,
     true,
     {},
     {"panels.json"},
     nullptr},
    {"link looping back to the old data folder is not followed",
     Layout::apart,
     {{"Quillbeam/panels.json", kPanels}, {"Quillbeam/PanelImages/p1/img.png", "png"}},
     {},
     {{"Quillbeam/PanelImages/p1/loop", "../data/QuillbeamLabs/app/Quillbeam"}},
     false,
     false,
     false,
     {{"panels.json", kPanels}, {"PanelImages/p1/img.png", "png"}},
     {"PanelImages/p1/loop"},
     "🗑️ DataMigration: deleted old directory"},
    {"link where the support folder has a folder is not written through, and keeps the old folder",
     Layout::apart,
     {{"Quillbeam/panels.json", kPanels}, {"Quillbeam/Templates/B.pnx", "old B"}},
     {},
     {},
     false,
     true,
     true,
     {{"panels.json", kPanels}},
     {"Templates/B.pnx"},
     "⚠️ DataMigration: could not delete old directory: ",
     {{"Templates", "folder"}}},
    {"copy failure lets the error escape without a marker",
     Layout::apart,
     {{"Quillbeam/panels.json", kPanels}, {"Quillbeam/Templates/B.pnx", "old B"}},
     {{"Templates", "a file where a folder belongs"}},
     {},
     true,
     true,
     true,
     {},
     {},
     "❌ DataMigration error: could not copy into the support folder: "},
};

// gtest calls this to print a parameter in failure messages; only the case name is shown instead
// of every field.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file gives "<missing>", so a comparison fails with a readable value
    // instead of empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList g_log;

// Type and context are dropped; tests look only at the message text.
void recordLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_log.append(message);
}

class DataMigrationTest : public ::testing::TestWithParam<Case>
{
protected:
    DataMigrationTest()
    {
        g_log.clear();
        // The previous handler is kept and put back by the destructor, so logging elsewhere is
        // unchanged after each case.
        m_previousHandler = qInstallMessageHandler(recordLog);
        // The migration's progress lines are informational, off unless asked for.
        QLoggingCategory::setFilterRules(QStringLiteral("quillbeam.*.info=true"));
    }
    ~DataMigrationTest() override
    {
        // An empty rule set drops the info override added in the constructor.
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(m_previousHandler);
    }

    QString path(const QString& relative) const { return QDir(m_root.path()).filePath(relative); }

    QtMessageHandler m_previousHandler = nullptr;
    QTemporaryDir m_root;
};

TEST_P(DataMigrationTest, MigratesOnceAndKeepsData)
{
    const Case& c = GetParam();
    const QString outside = path("outside");
    QString legacy = path("data/QuillbeamLabs/app");
    QString support = path("data/Quillbeam");
    // Picks the legacy and support paths for the layout. Only legacyIsLink builds anything here:
    // legacy becomes a link to <root>/outside/real.
    switch (c.layout) {
    case Layout::apart:
    case Layout::noLegacy:
        break;
    case Layout::legacyIsSupport:
        support = legacy;
        break;
    case Layout::supportIsLegacyData:
        support = legacy + "/Quillbeam";
        break;
    case Layout::supportInsideLegacyData:
        support = legacy + "/Quillbeam/inner";
        break;
    case Layout::legacyIsLink:
        ASSERT_TRUE(QDir().mkpath(path("data/QuillbeamLabs")));
        // QFile::link(target, linkName): the link is made at legacy and points at outside/real.
        ASSERT_TRUE(QFile::link(outside + "/real", legacy));
        break;
    }
    // Files for a linked old folder are written at its real location, through no link.
    const QString legacyFiles = c.layout == Layout::legacyIsLink ? outside + "/real" : legacy;

    writeFile(outside + "/secret.pnx", "secret");
    writeFile(outside + "/folder/inside.txt", "inside");
    for (const auto& [relative, bytes] : c.legacy) {
        writeFile(QDir(legacyFiles).filePath(relative), bytes);
    }
    for (const auto& [relative, bytes] : c.support) {
        writeFile(QDir(support).filePath(relative), bytes);
    }
    // Links in the old folder and links in the support folder are made the same way, each aimed at
    // a path relative to <root>/outside.
    for (const auto& [links, folder] : {std::pair{&c.links, legacy}, std::pair{&c.supportLinks, support}}) {
        for (const auto& [relative, target] : *links) {
            const QString link = QDir(folder).filePath(relative);
            // The link's parent folder may not exist yet, because no file was written there.
            ASSERT_TRUE(QDir().mkpath(QFileInfo(link).absolutePath()));
            ASSERT_TRUE(QFile::link(QDir(outside).filePath(target), link));
        }
    }

    bool failed = false;
    try {
        DataMigrationService::migrateIfNeeded(support, legacy);
    } catch (const std::exception&) {
        failed = true;
    }

    EXPECT_EQ(failed, c.fails);
    // The marker is present exactly when the call did not throw.
    EXPECT_EQ(QFileInfo::exists(support + "/.migration_v1_complete"), !c.fails);
    if (!c.fails) {
        EXPECT_EQ(readFile(support + "/.migration_v1_complete"), "complete");
    }
    if (c.layout != Layout::noLegacy) {
        // isSymLink also counts a link whose target is gone, which exists() would report as
        // absent.
        EXPECT_EQ(QFileInfo(legacy).exists() || QFileInfo(legacy).isSymLink(), c.legacyRemains);
    }
    EXPECT_EQ(QFileInfo::exists(path("data/QuillbeamLabs")), c.organisationRemains);
    EXPECT_TRUE(QFileInfo::exists(support));
    for (const auto& [relative, bytes] : c.expected) {
        EXPECT_EQ(readFile(QDir(support).filePath(relative)), bytes) << relative.toStdString();
    }
    for (const QString& relative : c.absent) {
        const QFileInfo info(QDir(support).filePath(relative));
        EXPECT_FALSE(info.exists() || info.isSymLink()) << relative.toStdString();
    }
    // Nothing a link pointed at is touched.
    EXPECT_EQ(readFile(outside + "/secret.pnx"), "secret");
    EXPECT_EQ(readFile(outside + "/folder/inside.txt"), "inside");
    // Hidden entries are listed too, so any file written through a link into this folder would
    // show up.
    EXPECT_EQ(QDir(outside + "/folder").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"inside.txt"});
    for (const auto& [relative, bytes] : c.legacy) {
        // Only a kept old folder is checked, and its files must be unchanged.
        if (c.legacyRemains) {
            EXPECT_EQ(readFile(QDir(legacyFiles).filePath(relative)), bytes) << relative.toStdString();
        }
    }
    // The folders' paths hold the user's login name.
    for (const QString& line : std::as_const(g_log)) {
        // path("") is built on the temporary root, which plays the part of the user's home here.
        EXPECT_FALSE(line.contains(path(""))) << line.toStdString();
    }
    if (c.log) {
        const QString expectedLine = QString::fromUtf8(c.log);
        // startsWith, because some lines end in a system-supplied reason after the colon.
        EXPECT_TRUE(std::any_of(g_log.begin(), g_log.end(), [&](const QString& line) {
            return line.startsWith(expectedLine);
        })) << g_log.join("\n").toStdString();
    }

    // Once the marker is there, a later start leaves everything as it is.
    const bool apart =
        c.layout == Layout::apart || c.layout == Layout::noLegacy || c.layout == Layout::legacyIsLink;
    if (!c.fails && apart) {
        writeFile(legacyFiles + "/Quillbeam/Templates/Later.pnx", "later");
        // The old folder gains a new template. Because the marker exists, the second run must not
        // copy it.
        DataMigrationService::migrateIfNeeded(support, legacy);
        EXPECT_FALSE(QFileInfo::exists(support + "/Templates/Later.pnx"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DataMigrationTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             std::string name;
                             // gtest parameter names allow only letters, digits and underscores,
                             // so every other character becomes '_'.
                             for (const char* p = param.param.name; *p; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

// A walk with a call per level needs a few hundred bytes of stack for each: on this thread's small
// stack it would end the program a few hundred levels down. Sanitizers widen every frame.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr uint kWalkerStack = 256 * 1024;
#else
// 64 KiB normally and 256 KiB under a sanitizer. A walk that takes one call per level would run
// out of stack long before 500 levels.
constexpr uint kWalkerStack = 64 * 1024;
#endif

class DataMigrationDeepTree : public ::testing::Test
{
protected:
    QString path(const QString& relative) const { return QDir(m_root.path()).filePath(relative); }

    QTemporaryDir m_root;
};

TEST_F(DataMigrationDeepTree, CopiesAndDeletesATreeDeeperThanAWalkPerLevelCouldGo)
{
    const QString legacy = path("data/QuillbeamLabs/app");
    const QString support = path("data/Quillbeam");
    const QString data = legacy + "/Quillbeam";
    writeFile(data + "/panels.json", kPanels);

    // Files are written at levels 0, 100, 200, 300 and 400, and checked at the same levels
    // afterwards.
    constexpr int levels = 500;
    QString relative;
    for (int i = 0; i < levels; ++i) {
        ASSERT_TRUE(QDir(data + relative).mkdir("d"));
        relative += "/d";
        if (i % 100 == 0) {
            writeFile(data + relative + "/f", QByteArray::number(i));
        }
    }
    writeFile(data + relative + "/bottom", "bottom");
    // At the bottom, a way back to the top.
    ASSERT_TRUE(QFile::link(data, data + relative + "/up"));

    bool failed = false;
    // Exceptions are caught inside the thread, because one escaping the thread function would end
    // the program. failed is read only after wait() returns.
    const std::unique_ptr<QThread> walker(QThread::create([&] {
        try {
            DataMigrationService::migrateIfNeeded(support, legacy);
        } catch (const std::exception&) {
            failed = true;
        }
    }));
    // The stack size must be set before start() to apply to the thread.
    walker->setStackSize(kWalkerStack);
    walker->start();
    walker->wait();

    EXPECT_FALSE(failed);
    EXPECT_EQ(readFile(support + "/panels.json"), kPanels);
    EXPECT_EQ(readFile(support + relative + "/bottom"), "bottom");
    const QFileInfo up(support + relative + "/up");
    // The link back to the top is not copied, so the copy stays 500 levels deep.
    EXPECT_FALSE(up.exists() || up.isSymLink());
    QString level;
    for (int i = 0; i < levels; ++i) {
        level += "/d";
        if (i % 100 == 0) {
            EXPECT_EQ(readFile(support + level + "/f"), QByteArray::number(i)) << i;
        }
    }
    // The whole organisation folder is gone, so the 500-level tree was deleted as well.
    EXPECT_FALSE(QFileInfo::exists(path("data/QuillbeamLabs")));
    EXPECT_TRUE(QFileInfo::exists(support + "/.migration_v1_complete"));
}

TEST(DataMigrationDefaults, OldFolderLiesInThePerUserDataFolder)
{
    QTemporaryDir xdg;
    // The previous value and whether it was set are both kept, so the variable is restored exactly
    // (set or unset) at the end.
    const bool hadPrevious = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    // On Linux, QStandardPaths builds AppDataLocation from XDG_DATA_HOME, so both the old and
    // support folders move into the temporary directory.
    qputenv("XDG_DATA_HOME", xdg.path().toUtf8());

    const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_EQ(DataMigrationService::defaultSupportFolder(), support);
    EXPECT_EQ(DataMigrationService::defaultLegacyFolder(), xdg.path() + "/QuillbeamLabs/quillbeam_desktop");
    writeFile(DataMigrationService::defaultLegacyFolder() + "/Quillbeam/panels.json", kPanels);

    // The overload without arguments uses defaultSupportFolder and defaultLegacyFolder.
    DataMigrationService::migrateIfNeeded();
    EXPECT_EQ(readFile(support + "/panels.json"), kPanels);
    EXPECT_TRUE(QFileInfo::exists(support + "/.migration_v1_complete"));
    EXPECT_FALSE(QFileInfo::exists(xdg.path() + "/QuillbeamLabs"));

    if (hadPrevious) {
        qputenv("XDG_DATA_HOME", previous);
    } else {
        qunsetenv("XDG_DATA_HOME");
    }
}

} // namespace
