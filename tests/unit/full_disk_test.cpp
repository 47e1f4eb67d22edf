// Every kind of file the program writes, written onto a real tmpfs that is full to the last block
// or mounted read-only: each write fails whole, leaves what was there exactly as it was, leaves no
// short or empty file behind, and a write whose caller shows failures says the system's reason.

#include "models/interactive_panel_spec.h"
#include "services/backup_manager.h"
#include "services/crash_reporter.h"
#include "services/data_migration_service.h"
#include "services/launch_file_service.h"
#include "services/panel_image_service.h"
#include "services/panel_transfer_service.h"
#include "services/preference_store.h"
#include "services/storage_service.h"
#include "services/template_panel_loader.h"
#include "stores/panels_store.h"
#include "stores/quick_actions_store.h"
#include "stores/settings_manager.h"
#include "utils/file_io.h"

#include "support/async_wait.h"
#include "support/fake_time.h"
#include "support/scoped_tmpfs.h"
#include "support/test_files.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace qb;

namespace {

// Points the support folder into the test's file system for the test's lifetime.
class ScopedDataHome
{
public:
    explicit ScopedDataHome(const QString& folder)
        : m_previous(qgetenv("XDG_DATA_HOME")), m_hadPrevious(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", folder.toUtf8());
        PreferenceStore::resetInstance();
    }
    ~ScopedDataHome()
    {
        PreferenceStore::resetInstance();
        if (m_hadPrevious) {
            qputenv("XDG_DATA_HOME", m_previous);
        } else {
            qunsetenv("XDG_DATA_HOME");
        }
    }
    ScopedDataHome(const ScopedDataHome&) = delete;
    ScopedDataHome& operator=(const ScopedDataHome&) = delete;

private:
    QByteArray m_previous;
    bool m_hadPrevious;
};

// Every file under the folder with its bytes, the filler left out.
QMap<QString, QByteArray> filesUnder(const QString& root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        if (relative != QLatin1String(".filler")) {
            files.insert(relative, test::readFile(path));
        }
    }
    return files;
}

PanelDefinition versionedPanel(int version)
{
    const PanelButton button(QStringLiteral("9b2f1c3e-4d5a-4b6c-8d7e-0f1a2b3c4d5e"), QStringLiteral("Knee"),
                             QStringLiteral("knee text, version %1").arg(version), 20, 20, 60, 30);
    return PanelDefinition(QStringLiteral("1c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e5f"), QStringLiteral("Ward"),
                           std::nullopt, {button});
}

struct WriteCase
{
    const char* name;
    // Writes version `version` of this kind of file into the support folder under root (the test's
    // file system); throws when the writer reports failures to its caller. Gives false when the
    // writer says it wrote nothing, nothing when it cannot tell.
    std::function<std::optional<bool>(const QString& root, int version)> write;
    // The writer's caller shows failures: the failure is thrown with the system's reason.
    bool throwsReason;
};

void PrintTo(const WriteCase& c, std::ostream* out)
{
    *out << c.name;
}

QString supportFolder(const QString& root)
{
    return QDir(root).filePath(QCoreApplication::applicationName());
}

const WriteCase kWriteCases[] = {
    {"the panel file",
     [](const QString&, int v) -> std::optional<bool> {
         StorageService storage;
         storage.initialize();
         storage.savePanels({versionedPanel(v)});
         return true;
     },
     true},
    {"the preference file",
     [](const QString& root, int v) -> std::optional<bool> {
         PreferenceStore::open(supportFolder(root) + "/preferences.json")
             ->setString("settings.fontFamily", QStringLiteral("Font %1").arg(v));
         return true;
     },
     true},
    {"a template",
     [](const QString&, int v) -> std::optional<bool> {
         TemplatePanelLoader::saveAsTemplate(versionedPanel(v));
         return true;
     },
     true},
    {"a snapshot",
     [](const QString& root, int v) -> std::optional<bool> {
         BackupManager(supportFolder(root) + "/Backups")
             .createSnapshot({versionedPanel(v).toJson()}, std::nullopt, QStringLiteral("manual"));
         return true;
     },
     true},
    {"a history copy",
     [](const QString& root, int v) -> std::optional<bool> {
         // Never thrown: the failure's text comes back for the store to say.
         return !BackupManager(supportFolder(root) + "/Backups")
                     .backupPanel(versionedPanel(v), std::nullopt)
                     .has_value();
     },
     false},
    {"an emergency copy",
     [](const QString& root, int v) -> std::optional<bool> {
         StorageService storage;
         storage.initialize();
         if (v == 1) {
             fileio::writeFile(storage.panelsFilePath(), "{ unreadable");
         }
         return storage.preserveUnreadableFile(supportFolder(root) + "/Backups").has_value();
     },
     false},
    {"an image of an imported panel",
     [](const QString& root, int v) -> std::optional<bool> {
         InteractivePanelSpec spec;
         spec.items.append(ImageItem{QStringLiteral("i1"), QStringLiteral("knee.png"),
                                     QString::fromLatin1(QByteArray(3000, char('a' + v)).toBase64())});
         PanelImageService images(supportFolder(root) + "/PanelImages");
         const auto extracted =
             images.extractImages(QStringLiteral("1c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e5f"), spec);
         // An image that could not be written keeps its suggested name, not a path.
         return extracted.spec.items.first().as<ImageItem>()->imagePath != QStringLiteral("knee.png");
     },
     false},
    {"an export",
     [](const QString& root, int v) -> std::optional<bool> {
         PanelTransferService().exportPanel(versionedPanel(v), root + "/Ward.pnx");
         return true;
     },
     true},
    {"a crash report",
     [](const QString& root, int v) -> std::optional<bool> {
         CrashReporterOptions options = CrashReporterOptions::defaults();
         options.endpoint = QUrl();
         options.reportFolder = supportFolder(root) + "/CrashReports";
         CrashReporter& reporter = CrashReporter::instance();
         reporter.start(options);
         const QString path = reporter.captureMessage(QStringLiteral("report %1").arg(v));
         reporter.stop();
         return !path.isEmpty();
     },
     false},
};

struct Fault
{
    const char* name;
    bool readOnly;
    const char* reason;
};

class FullDiskTest : public ::testing::TestWithParam<std::tuple<Fault, WriteCase>>
{
};

TEST_P(FullDiskTest, AWriteThatCannotBeMadeLeavesEverythingAsItWas)
{
    const auto& [fault, kind] = GetParam();
    test::ScopedTmpfs fs;
    if (!fs.mounted()) {
        GTEST_SKIP() << "needs a real tmpfs: " << fs.skipReason().toStdString();
    }
    test::ScopedTime time(QDateTime(QDate(2026, 3, 4), QTime(9, 0)));
    const ScopedDataHome home(fs.path());

    // Version 1 on a disk with room: the file the failing write must not touch.
    ASSERT_NE(kind.write(fs.path(), 1), std::optional<bool>(false));
    const QMap<QString, QByteArray> before = filesUnder(fs.path());
    ASSERT_FALSE(before.isEmpty());
    // A second later, so that names made from the time differ from version 1's.
    time.clock.advanceMs(1000);
    ASSERT_TRUE(fault.readOnly ? fs.makeReadOnly() : fs.fill());

    std::optional<bool> wrote;
    std::optional<QString> error;
    try {
        wrote = kind.write(fs.path(), 2);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (kind.throwsReason) {
        ASSERT_TRUE(error) << "the failure was not reported";
        EXPECT_TRUE(error->contains(QLatin1String(fault.reason))) << error->toStdString();
    } else {
        EXPECT_FALSE(error) << error->toStdString();
        EXPECT_NE(wrote, std::optional<bool>(true));
    }
    EXPECT_EQ(filesUnder(fs.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FullDiskTest,
                         ::testing::Combine(::testing::Values(Fault{"full", false, "No space left on device"},
                                                              Fault{"read_only", true,
                                                                    "Read-only file system"}),
                                            ::testing::ValuesIn(kWriteCases)),
                         [](const auto& testInfo) {
                             std::string name = std::string(std::get<0>(testInfo.param).name) + "_" +
                                                std::get<1>(testInfo.param).name;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

// The migration copies an earlier version's folder into a support folder that has no room: it
// stops start-up with the reason, leaves no empty panel file, and the old folder keeps everything.
TEST(FullDiskMigration, ACopyThatDoesNotFitLeavesNoEmptyPanelFileAndTheOldFolderWhole)
{
    test::ScopedTmpfs fs;
    if (!fs.mounted()) {
        GTEST_SKIP() << "needs a real tmpfs: " << fs.skipReason().toStdString();
    }
    QTemporaryDir legacy;
    test::writeFile(legacy.path() + "/Quillbeam/panels.json", "[]");
    test::writeFile(legacy.path() + "/preferences.json", "{}");
    const QString support = fs.path() + "/Quillbeam";
    ASSERT_TRUE(QDir().mkpath(support));
    ASSERT_TRUE(fs.fill());

    const std::optional<QString> error = [&]() -> std::optional<QString> {
        try {
            DataMigrationService::migrateIfNeeded(support, legacy.path());
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return std::nullopt;
    }();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains("No space left on device")) << error->toStdString();
    EXPECT_EQ(filesUnder(fs.path()), (QMap<QString, QByteArray>()));
    EXPECT_EQ(test::readFile(legacy.path() + "/Quillbeam/panels.json"), "[]");
}

// The panel store on a full disk: an import shows nothing that is not on disk, an edit stays in
// memory with the reason in the state, and the panel file keeps its bytes.
TEST(FullDiskStore, AnImportOrAnEditOnAFullDiskLeavesThePanelFileAndSaysWhy)
{
    test::ScopedTmpfs fs;
    if (!fs.mounted()) {
        GTEST_SKIP() << "needs a real tmpfs: " << fs.skipReason().toStdString();
    }
    test::ScopedTime time(QDateTime(QDate(2026, 3, 4), QTime(9, 0)));
    const ScopedDataHome home(fs.path());
    StorageService storage;
    storage.initialize();
    storage.savePanels({versionedPanel(1)});
    const QByteArray onDisk = test::readFile(storage.panelsFilePath());
    BackupManager backups(storage.defaultBackupsDirectoryPath());
    PanelImageService images(storage.appDirectory() + "/PanelImages");
    PanelTransferService transfer(&images);
    LaunchFileService launch;
    PanelsStore::Collaborators c;
    c.storage = &storage;
    c.backups = &backups;
    c.launchFile = &launch;
    c.transfer = &transfer;
    c.settings = [] {
        SettingsState s;
        s.autoBackupEnabled = true;
        return s;
    };
    PanelsStore store(c);
    ASSERT_TRUE(test::waitFor(store.loading()));
    ASSERT_EQ(store.state().panels.size(), 1);

    QTemporaryDir elsewhere;
    const QString file = elsewhere.path() + "/New.pnx";
    test::writeFile(file, json::dump(PanelDefinition(std::nullopt, QStringLiteral("New")).toJson()));
    ASSERT_TRUE(fs.fill());

    EXPECT_EQ(store.importPanelFromPath(file), 0);
    EXPECT_EQ(store.state().panels.size(), 1);
    EXPECT_EQ(store.state().saveFailure, "No space left on device");

    store.beginEditing();
    store.recordUndo();
    PanelButton moved = store.state().workingButtons.first();
    store.updateButton(moved.id(), moved.copyWith({.x = 120.0}));
    store.endEditing();
    EXPECT_EQ(store.state().panels.first().buttons().first().x(), 120.0);
    EXPECT_EQ(store.state().saveFailure, "No space left on device");
    EXPECT_GE(store.state().failedSaves, 2);
    EXPECT_EQ(test::readFile(storage.panelsFilePath()), onDisk);
}

// Settings and quick actions on a disk that refuses the write: the record keeps what is stored, the
// failure is said once with the system's reason, and a new start reads the stored value.
TEST(FullDiskPreferences, ASettingOrQuickActionTheDiskRefusesKeepsTheStoredValue)
{
    const Fault faults[] = {{"full", false, "No space left on device"},
                            {"read_only", true, "Read-only file system"}};
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        test::ScopedTmpfs fs;
        if (!fs.mounted()) {
            GTEST_SKIP() << "needs a real tmpfs: " << fs.skipReason().toStdString();
        }
        const QString file = fs.path() + "/preferences.json";
        test::writeFile(file, R"({"settings.showQuickActionsBar": true, "quickActions": "[\"date\"]"})");
        SettingsManager settings(PreferenceStore::open(file));
        QuickActionsStore quickActions(PreferenceStore::open(file));
        QStringList failures;
        QObject context;
        settings.onWriteFailed(&context, [&](const QString& reason) { failures.append(reason); });
        quickActions.onWriteFailed(&context, [&](const QString& reason) { failures.append(reason); });
        const QByteArray before = test::readFile(file);
        ASSERT_TRUE(fault.readOnly ? fs.makeReadOnly() : fs.fill());

        settings.setShowQuickActionsBar(false);
        settings.setAutoBackupEnabled(false);
        quickActions.updateAction(1, QuickActionType::dash);
        quickActions.setCustomText(1, QStringLiteral("text"));

        EXPECT_TRUE(settings.state().showQuickActionsBar);
        EXPECT_TRUE(settings.state().autoBackupEnabled);
        EXPECT_EQ(quickActions.state().actions.at(1), QuickActionType::none);
        EXPECT_TRUE(quickActions.state().customTexts.isEmpty());
        EXPECT_EQ(failures, QStringList(4, QString::fromLatin1(fault.reason)));
        EXPECT_EQ(test::readFile(file), before);
        EXPECT_TRUE(SettingsManager(PreferenceStore::open(file)).state().showQuickActionsBar);
    }
}

// The panel store's first start on a full disk: the default panels cannot be written, and the
// state says why instead of claiming panels that are not on disk. A panel file named on the
// command line is then refused too, with the reason, and the panel file stays absent.
TEST(FullDiskStore, AFirstStartOnAFullDiskSaysWhyItHasNoPanels)
{
    test::ScopedTmpfs fs;
    if (!fs.mounted()) {
        GTEST_SKIP() << "needs a real tmpfs: " << fs.skipReason().toStdString();
    }
    test::ScopedTime time(QDateTime(QDate(2026, 3, 4), QTime(9, 0)));
    const ScopedDataHome home(fs.path());
    StorageService storage;
    storage.initialize();
    QTemporaryDir elsewhere;
    const QString launched = elsewhere.path() + "/Launched.pnx";
    test::writeFile(launched, json::dump(PanelDefinition(std::nullopt, QStringLiteral("Launched")).toJson()));
    LaunchFileService launch;
    launch.captureLaunchPath({launched});
    ASSERT_TRUE(fs.fill());

    BackupManager backups(storage.defaultBackupsDirectoryPath());
    PanelsStore::Collaborators c;
    c.storage = &storage;
    c.backups = &backups;
    c.launchFile = &launch;
    c.settings = [] {
        return SettingsState();
    };
    PanelsStore store(c);
    ASSERT_TRUE(test::waitFor(store.loading()));
    EXPECT_TRUE(store.state().panels.isEmpty());
    EXPECT_FALSE(store.state().isLoading);
    EXPECT_EQ(store.state().saveFailure, "No space left on device");
    EXPECT_GE(store.state().failedSaves, 1);
    EXPECT_FALSE(QFileInfo::exists(storage.panelsFilePath()));

    // The launch file, imported once the load has ended, is refused the same way.
    const int failedBefore = store.state().failedSaves;
    EXPECT_EQ(store.importPanelFromPath(launched), 0);
    EXPECT_TRUE(store.state().panels.isEmpty());
    EXPECT_GT(store.state().failedSaves, failedBefore);
    EXPECT_EQ(store.state().saveFailure, "No space left on device");
}

} // namespace
