// Every folder the program makes and every file it writes is its user's alone, under the umask of
// 022 that desktops start programs with.

#include "models/panel_definition.h"
#include "services/backup_manager.h"
#include "services/crash_reporter.h"
#include "services/data_migration_service.h"
#include "services/panel_image_service.h"
#include "services/preference_keys.h"
#include "services/preference_store.h"
#include "services/storage_service.h"
#include "services/template_panel_loader.h"
#include "support/scoped_support_folder.h"
#include "support/test_files.h"
#include "utils/file_io.h"
#include "utils/json.h"
#include "utils/uuid.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qb;

namespace {

// Sets the process-wide umask on construction and, when destroyed, puts back the earlier value
// that umask returned. Copying is deleted so that the restore runs only once.
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_previous;
};

mode_t modeOf(const QString& path)
{
    struct stat info = {};
    // lstat reports a link's own mode rather than its target's. On failure the zeroed struct makes
    // the result 0 after the expectation has failed.
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    // Keeps the permission bits together with setuid, setgid and sticky, and drops the file type
    // bits.
    return info.st_mode & 07777;
}

// Every entry under folder (the folder too) that group or others may use, with its mode.
QStringList sharedEntries(const QString& folder)
{
    QStringList shared;
    const auto check = [&](const QString& path) {
        // Any of the six group or other bits counts. The entry is listed as its octal mode
        // followed by its path, such as "755 " and then the folder.
        if ((modeOf(path) & 077) != 0) {
            shared.append(QStringLiteral("%1 %2").arg(QString::number(modeOf(path), 8), path));
        }
    };
    check(folder);
    // Hidden and system entries are included so that none escapes the check; dot entries are left
    // out since the folder itself was already checked.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        check(it.next());
    }
    return shared;
}

json::Json panelObject(const QString& id, const QString& title)
{
    // Just enough for a panel: an id, a title and no buttons.
    return json::Json{
        {"id", json::toStd(id)}, {"title", json::toStd(title)}, {"buttons", json::Json::array()}};
}

} // namespace

TEST(PrivateFiles, NothingUnderTheSupportFolderIsReadableByOthers)
{
    // With 022, new folders come out 0755 and files 0644 unless the program sets the modes itself.
    const ScopedUmask umask(022);
    const test::ScopedSupportFolder support;
    const QString root = support.supportFolder();
    // Left by an older version under the same umask: a support folder of 0755 and a file of 0644.
    ASSERT_TRUE(QDir().mkpath(root));
    ASSERT_EQ(modeOf(root), 0755);
    test::writeFile(QDir(root).filePath("preferences.json"), "{}");
    ASSERT_EQ(modeOf(QDir(root).filePath("preferences.json")), 0644);

    // The start.
    DataMigrationService::migrateIfNeeded(root, {});
    StorageService storage;
    storage.initialize();
    CrashReporterOptions options = CrashReporterOptions::defaults();
    // The reporter runs with an empty endpoint; the message captured next has to leave an entry
    // under CrashReports, which the list below requires.
    options.endpoint = QUrl();
    CrashReporter::instance().start(options);
    CrashReporter::instance().captureMessage("a report");
    const QString id = newUuid();
    storage.savePanels({PanelDefinition::fromJson(panelObject(id, "Exam"))});

    // A settings change.
    PreferenceStore::instance()->setString(PreferenceKeys::fontFamily, "Noto Sans");

    // A template drop, and the panels saved as templates.
    const QString dropped = QDir(support.scratch()).filePath("Dropped.pnx");
    test::writeFile(dropped, json::dump(panelObject(newUuid(), "Dropped")));
    TemplatePanelLoader::importFromFile(dropped);
    TemplatePanelLoader::saveAsTemplate(panelObject(newUuid(), "Saved"));

    // A snapshot and a panel's history copy, in the default backup folder.
    const BackupManager backups(storage.defaultBackupsDirectoryPath());
    // No chosen folder is passed, so the snapshot and the history copy go to the default Backups
    // folder.
    backups.createSnapshot({panelObject(id, "Exam")}, std::nullopt, std::nullopt);
    backups.backupPanel(PanelDefinition::fromJson(panelObject(id, "Exam")), std::nullopt);

    // An image choice.
    const QString image = QDir(support.scratch()).filePath("chosen.png");
    QImage pixels(4, 4, QImage::Format_RGB32);
    pixels.fill(Qt::red);
    ASSERT_TRUE(pixels.save(image));
    PanelImageService images;
    images.adoptImageFile(id, image);
    CrashReporter::instance().stop();

    // Each step above left something behind.
    for (const char* made :
         {"panels.json", "preferences.json", "CrashReports", "Templates/Dropped.pnx", "Templates/Saved.pnx",
          "Backups/Snapshots", "Backups/Panels/Exam", "PanelImages"}) {
        // Proves each step wrote what it should, so that the mode check below cannot pass on an
        // empty tree.
        EXPECT_TRUE(QFileInfo::exists(QDir(root).filePath(made))) << made;
    }
    // Empty only if every entry, the 0755 root and the 0644 file included, ended up with no group
    // or other bits.
    EXPECT_EQ(sharedEntries(root), QStringList());
}

TEST(PrivateFiles, AChosenBackupFolderKeepsItsModeAndItsSnapshotsArePrivate)
{
    const ScopedUmask umask(022);
    const test::ScopedSupportFolder support;
    const QString chosen = QDir(support.scratch()).filePath("usb/backups");
    ASSERT_TRUE(QDir().mkpath(chosen));
    ASSERT_EQ(modeOf(chosen), 0755);

    const BackupManager backups(QDir(support.supportFolder()).filePath("Backups"));
    const QString snapshot = backups.createSnapshot({panelObject(newUuid(), "Exam")}, chosen, std::nullopt);
    backups.backupPanel(PanelDefinition::fromJson(panelObject(newUuid(), "Exam")), chosen);

    // The user's own folder keeps its 0755; only what the backups create inside it has to be
    // private.
    EXPECT_EQ(modeOf(chosen), 0755);
    EXPECT_TRUE(snapshot.startsWith(chosen)) << snapshot.toStdString();
    EXPECT_EQ(sharedEntries(QDir(chosen).filePath("Snapshots")), QStringList());
    EXPECT_EQ(sharedEntries(QDir(chosen).filePath("Panels")), QStringList());
}

TEST(PrivateFiles, FoldersAndFilesArePrivateWhateverTheUmaskOrTheOldMode)
{
    const QTemporaryDir dir;
    // A mask of 0 would leave files 0666 and folders 0777, while 077 already makes them private.
    // Each mask gets its own folder named in octal: "0", "22" and "77".
    for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(077)}) {
        const ScopedUmask umask(mask);
        const QString base = dir.filePath(QString::number(mask, 8));
        fileio::makeFolder(base + "/a/b");
        // An existing file of 0644 is replaced by one of 0600.
        test::writeFile(base + "/a/b/old.json", "old");
        ::chmod(QFile::encodeName(base + "/a/b/old.json").constData(), 0644);
        // The file was widened to 0644 just before, so this overwrite has to leave it 0600.
        fileio::writeFile(base + "/a/b/old.json", "new");
        fileio::copyFile(base + "/a/b/old.json", base + "/a/copy.json");
        EXPECT_TRUE(fileio::makeNewFolder(base + "/a/c"));
        // A second call on a folder that already exists reports false.
        EXPECT_FALSE(fileio::makeNewFolder(base + "/a/c"));
        EXPECT_EQ(sharedEntries(base), QStringList()) << "umask " << mask;
        // Exactly 0700 and 0600, not merely free of group and other bits.
        EXPECT_EQ(modeOf(base + "/a/b"), 0700);
        EXPECT_EQ(modeOf(base + "/a/b/old.json"), 0600);
    }
}
