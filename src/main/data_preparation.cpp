#include "main/data_preparation.h"

#include "services/backup_manager.h"
#include "services/data_migration_service.h"
#include "services/storage_service.h"
#include "stores/first_load_ahead.h"
#include "stores/panels_store.h"

#include <QFileInfo>

#include <system_error>
#include <utility>

namespace qb {

namespace {

// What the panel store's first load would read, and on a first start write, at once.
void preparePanels(const std::optional<QString>& chosenBackupFolder)
{
    StorageService& storage = StorageService::instance();
    // The first load makes the backup folder, on a first start too; one that cannot be made is
    // said by the store and stops nothing.
    BackupRootForLoad root = resolveBackupRootForLoad(BackupManager::instance(), chosenBackupFolder);
    const QString backupRoot = root.folder;
    keepBackupRootAhead(std::move(root));
    // What the store's first load would read, and on a first start write, at once.
    if (!QFileInfo::exists(storage.panelsFilePath())) {
        writeDefaultPanelsAhead(
            PanelsStore::Collaborators().defaultPanelsFolder,
            [&storage](const QList<PanelDefinition>& panels) { storage.savePanels(panels); });
        return;
    }
    try {
        if (std::optional<PanelsLoadResult> read = storage.loadPanelsAtOnce(backupRoot)) {
            keepPanelsReadAhead(std::move(*read));
        }
    } catch (...) {
        // Not start-up's failure: the store's own load meets it again and handles it.
    }
}

} // namespace

DataPreparation::DataPreparation(Steps steps) : m_steps(std::move(steps)) {}

DataPreparation::~DataPreparation()
{
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void DataPreparation::start()
{
    if (m_started || m_done) {
        return;
    }
    m_started = true;
    try {
        m_thread = std::thread([this] {
            try {
                m_steps();
            } catch (...) {
                m_error = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        // No thread to spare: wait() runs the steps, as start-up did before.
        m_started = false;
    }
}

void DataPreparation::wait()
{
    if (!m_done) {
        if (m_thread.joinable()) {
            m_thread.join();
        } else {
            try {
                m_steps();
            } catch (...) {
                m_error = std::current_exception();
            }
        }
        m_done = true;
    }
    if (m_error) {
        std::rethrow_exception(m_error);
    }
}

void DataPreparation::waitIfStarted()
{
    if (m_started && !m_done) {
        wait();
    }
}

DataPreparation& DataPreparation::program()
{
    // Never destroyed: a program that ends before runApp() (the display cannot be opened) must
    // not wait here for the thread or end in std::terminate.
    static auto* preparation = new DataPreparation([] {
        DataMigrationService::migrateIfNeeded();
        StorageService::instance().initialize();
    });
    return *preparation;
}

DataPreparation& DataPreparation::panelsAhead()
{
    // Run by wait() without a start, on the caller's thread, which may read the preferences.
    static auto* preparation =
        new DataPreparation([] { preparePanels(BackupManager::readCustomFolderFromPrefs()); });
    return *preparation;
}

void DataPreparation::startPanelsAhead(std::optional<QString> chosenBackupFolder)
{
    DataPreparation& ahead = panelsAhead();
    if (ahead.m_started || ahead.m_done) {
        return;
    }
    ahead.m_steps = [folder = std::move(chosenBackupFolder)] {
        preparePanels(folder);
    };
    ahead.start();
}

} // namespace qb
