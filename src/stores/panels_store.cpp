/*
 * Loads the panel list into the panel store and recovers from an unreadable panel file. Start-up's
 * data thread may hand over a read result, default panels already written and a resolved backup
 * folder, each through a slot guarded by one mutex. loadPanels takes each slot once and does the
 * work itself when a slot is empty. finishLoading then marks the load as failed, adopts the panels
 * read or writes the defaults. After that it refreshes templates in time-boxed event-loop steps
 * and imports a pending launch file. Recovery keeps a copy of the unreadable file before starting
 * again from the defaults.
 */
#include "stores/panels_store.h"

#include "models/quick_edit_choices.h"
#include "services/backup_manager.h"
#include "services/launch_file_service.h"
#include "services/storage_service.h"
#include "services/template_panel_loader.h"
#include "stores/first_load_ahead.h"
#include "stores/settings_manager.h"
#include "utils/async.h"
#include "utils/file_io.h"
#include "utils/log.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <mutex>

namespace qb {

namespace {

// Read in this order from the default-panels folder; a file that cannot be read is skipped with a
// warning.
const char* const kDefaultPanelFiles[] = {
    "Basic_-_Spinal.pnx",
    "Basic_-_Muscle_Assessment.pnx",
    "Basic_-_Peripheral.pnx",
    "Basic_-_Neurological_Assessment.pnx",
};

const QString kWelcomeColor = NamedButtonColor::colorString(NamedButtonColor::standard);

PanelDefinition readPanelFile(const QString& path)
{
    return PanelDefinition::fromJson(json::parse(fileio::readFile(path)));
}

// The fallback when no default file reads, so the default list is never empty.
PanelDefinition welcomePanel()
{
    PanelButton hello(std::nullopt, QStringLiteral("Hello"), QStringLiteral("Hello, "), 20, 20, 60, 30,
                      std::nullopt, kWelcomeColor);
    return PanelDefinition(std::nullopt, QStringLiteral("Welcome"), kWelcomeColor, {hello});
}

// Filled by start-up's data thread, taken by the store on the user-interface thread.
std::mutex g_aheadMutex;
// Each slot is emptied by exchange when taken, so a later load reads from disk again.
std::optional<PanelsLoadResult> g_readAhead;
std::optional<DefaultPanelsWrittenAhead> g_ahead;
std::optional<BackupRootForLoad> g_backupRootAhead;

} // namespace

void keepPanelsReadAhead(PanelsLoadResult result)
{
    const std::lock_guard lock(g_aheadMutex);
    g_readAhead = std::move(result);
}

std::optional<PanelsLoadResult> takePanelsReadAhead()
{
    const std::lock_guard lock(g_aheadMutex);
    return std::exchange(g_readAhead, std::nullopt);
}

QList<PanelDefinition> readDefaultPanels(const QString& folder)
{
    QList<PanelDefinition> panels;
    for (const char* name : kDefaultPanelFiles) {
        const QString fileName = QString::fromLatin1(name);
        try {
            panels.append(readPanelFile(QDir(folder).filePath(fileName)));
        } catch (...) {
            qbWarning(lcStores) << "Cannot read " << readFailure("a default panel", std::current_exception());
        }
    }
    // Guarantees at least one panel, which loadDefaultPanels relies on when it selects
    // panels.first().
    if (panels.isEmpty()) {
        panels.append(welcomePanel());
    }
    return panels;
}

DefaultPanelsWrittenAhead
readAndWriteDefaultPanels(const QString& folder,
                          const std::function<void(const QList<PanelDefinition>&)>& write)
{
    // The panels are kept even when the write throws. The error travels with them so the
    // user-interface thread can report it.
    DefaultPanelsWrittenAhead written{readDefaultPanels(folder), nullptr};
    try {
        write(written.panels);
    } catch (...) {
        written.writeError = std::current_exception();
    }
    return written;
}

void writeDefaultPanelsAhead(const QString& folder,
                             const std::function<void(const QList<PanelDefinition>&)>& write)
{
    DefaultPanelsWrittenAhead ahead = readAndWriteDefaultPanels(folder, write);
    const std::lock_guard lock(g_aheadMutex);
    g_ahead = std::move(ahead);
}

BackupRootForLoad resolveBackupRootForLoad(const BackupManager& backups, const std::optional<QString>& chosen)
{
    try {
        BackupRootForLoad root{backups.resolveRoot(chosen), std::nullopt};
        // Runs inside the same try as resolveRoot. A failure in either falls back to the default
        // root, with the reason for the notice.
        backups.removeIncompleteSnapshots(root.folder);
        return root;
    } catch (...) {
        // A file or a dangling link where the folder belongs (backups on a drive that is absent).
        logError(lcStores, "The backup folder cannot be made: ", std::current_exception());
        return {backups.defaultRoot(), describeError(std::current_exception())};
    }
}

void keepBackupRootAhead(BackupRootForLoad root)
{
    const std::lock_guard lock(g_aheadMutex);
    g_backupRootAhead = std::move(root);
}

std::optional<BackupRootForLoad> takeBackupRootAhead()
{
    const std::lock_guard lock(g_aheadMutex);
    return std::exchange(g_backupRootAhead, std::nullopt);
}

bool hasDefaultPanelsWrittenAhead()
{
    const std::lock_guard lock(g_aheadMutex);
    // Only looks; the slot stays for loadDefaultPanels to take.
    return g_ahead.has_value();
}

std::optional<DefaultPanelsWrittenAhead> takeDefaultPanelsWrittenAhead()
{
    const std::lock_guard lock(g_aheadMutex);
    return std::exchange(g_ahead, std::nullopt);
}

PanelsStore& PanelsStore::instance()
{
    static PanelsStore store;
    return store;
}

PanelsStore::PanelsStore() : PanelsStore(Collaborators()) {}

PanelsStore::PanelsStore(Collaborators collaborators)
    : ObservableStore<PanelsState>(PanelsState::initial()), m_services(std::move(collaborators)),
      m_loading(readyFuture())
{
    // Unset collaborators fall back to the shared instances. writePanels is bound to whichever
    // storage ends up chosen, so a supplied storage is also the one written to.
    if (!m_services.storage) {
        m_services.storage = &StorageService::instance();
    }
    if (!m_services.backups) {
        m_services.backups = &BackupManager::instance();
    }
    if (!m_services.launchFile) {
        m_services.launchFile = &LaunchFileService::instance();
    }
    if (!m_services.settings) {
        m_services.settings = [] {
            return SettingsManager::instance().state();
        };
    }
    if (!m_services.writePanels) {
        StorageService* storage = m_services.storage;
        m_services.writePanels = [storage](const QList<PanelDefinition>& panels) {
            return storage->savePanels(panels);
        };
    }
    // The load starts from the constructor, so the first call to instance() begins it.
    loadPanels();
}

SettingsState PanelsStore::settings() const
{
    return m_services.settings();
}

bool PanelsStore::canEnterEditMode() const
{
    return !settings().simpleMode;
}

// ---------------------------------------------------------------------------------------------
// Loading and recovery

QFuture<void> PanelsStore::loadPanels()
{
    setState(state().copyWith({.isLoading = true}));

    // Made here on a first start too (the data thread resolved it when it loaded ahead); a folder
    // that cannot be made is said, and the panels load all the same.
    BackupRootForLoad root = takeBackupRootAhead().value_or(BackupRootForLoad{});
    // A default-constructed root, meaning nothing was handed over, has an empty folder, so the
    // root is resolved here.
    if (root.folder.isEmpty()) {
        root = resolveBackupRootForLoad(*m_services.backups, BackupManager::readCustomFolderFromPrefs());
    }
    if (root.failure) {
        recordBackupOutcome(root.failure);
    }
    QFuture<PanelsLoadResult> read;
    try {
        // Handed-over results take precedence in this order: a read result, then defaults already
        // written, then a read from disk.
        if (std::optional<PanelsLoadResult> ahead = takePanelsReadAhead()) {
            read = readyFuture(std::move(*ahead));
        } else if (hasDefaultPanelsWrittenAhead()) {
            // The file was missing when start-up looked and wrote the default panels ahead.
            read = readyFuture(PanelsLoadResult{std::nullopt, PanelsLoadOutcome::noFile, {}});
        } else {
            read = m_services.storage->loadPanels(root.folder);
        }
    } catch (...) {
        // A synchronous throw becomes a failed future, so the continuation handles it like a
        // failed read.
        read = failedFuture<PanelsLoadResult>(std::current_exception());
    }
    // Runs on the user-interface thread. If finishing throws (a failed read rethrown by result(),
    // or a default-panel write error), the error is logged and isLoading is cleared so the view
    // does not stay loading.
    m_loading = read.then(uiContext(), [this](QFuture<PanelsLoadResult> done) {
        if (!tryLogged(lcStores, "Error loading panels: ", [&] { finishLoading(done.result()); })) {
            setState(state().copyWith({.isLoading = false}));
        }
    });
    return m_loading;
}

void PanelsStore::finishLoading(const PanelsLoadResult& result)
{
    if (result.outcome == PanelsLoadOutcome::loadFailed) {
        // The launch file stays pending until a load succeeds.
        setState(state().copyWith(
            {.isLoading = false, .loadFailed = true, .emergencyBackupPath = result.emergencyBackupPath}));
        return;
    }
    if (!result.panels.isEmpty()) {
        m_lastWrittenCount = static_cast<int>(result.panels.size());
        // The first panel is selected after every successful load, whatever was selected before.
        setState(state().copyWith({.panels = result.panels,
                                   .selectedPanelId = result.panels.first().id(),
                                   .isLoading = false,
                                   .loadFailed = false}));
    } else {
        // An empty result, such as the handed-over noFile one, writes the default panels instead.
        loadDefaultPanels();
    }
    // Runs after either branch. If loadDefaultPanels throws, neither the template refresh nor the
    // launch import runs.
    autoSavePanelsToTemplates();
    if (const std::optional<QString> launchPath = m_services.launchFile->consumePendingPath()) {
        importPanelFromPath(*launchPath);
    }
}

void PanelsStore::loadDefaultPanels()
{
    // Straight to the file: the save chain skips every save while loading.
    std::optional<DefaultPanelsWrittenAhead> written = takeDefaultPanelsWrittenAhead();
    // Uses the start-up thread's result when there is one; otherwise reads and writes on this
    // thread.
    if (!written) {
        written = readAndWriteDefaultPanels(m_services.defaultPanelsFolder, m_services.writePanels);
    }
    QList<PanelDefinition> panels = std::move(written->panels);
    const std::exception_ptr writeError = written->writeError;
    // A failed write passes to the caller, and the state says why, so that the user learns it.
    if (writeError) {
        recordSaveFailure(writeError, "❌ Failed to write the default panels: ");
        // The throw leaves the panels and isLoading untouched; loadPanels' continuation clears
        // isLoading.
        std::rethrow_exception(writeError);
    }
    m_lastWrittenCount = static_cast<int>(panels.size());
    // saveFailure is cleared because the panels in memory now match what was just written.
    setState(state().copyWith({.panels = panels,
                               .selectedPanelId = panels.first().id(),
                               .isLoading = false,
                               .loadFailed = false,
                               .saveFailure = std::nullopt}));
}

void PanelsStore::autoSavePanelsToTemplates()
{
    // The list is shared, not copied; the steps see the panels as this load left them.
    m_templatesQueue = state().panels;
    // Restarting at 0 and bumping the generation means a step queued for an earlier load only
    // schedules a fresh one, so two loads' refreshes never mix.
    m_templatesNext = 0;
    ++m_templatesGeneration;
    scheduleTemplatesRefreshStep();
}

void PanelsStore::holdTemplatesRefresh(bool held)
{
    // Holding keeps the queue and only stops steps from running; releasing schedules the next step
    // at once.
    m_templatesHeld = held;
    scheduleTemplatesRefreshStep();
}

void PanelsStore::scheduleTemplatesRefreshStep()
{
    // At most one step is queued at a time; an empty queue means the refresh is done.
    if (m_templatesHeld || m_templatesStepScheduled || m_templatesQueue.isEmpty()) {
        return;
    }
    m_templatesStepScheduled = true;
    // Each step is a new turn of the event loop, never a continuation of the last: the stack
    // stays flat however many panels there are, and input and painting go on between steps.
    QMetaObject::invokeMethod(
        &m_templatesContext,
        [this, generation = m_templatesGeneration] {
            m_templatesStepScheduled = false;
            refreshTemplatesStep(generation);
        },
        Qt::QueuedConnection);
}

void PanelsStore::refreshTemplatesStep(quint64 generation)
{
    if (generation != m_templatesGeneration || m_templatesHeld) {
        scheduleTemplatesRefreshStep();
        return;
    }
    QElapsedTimer step;
    step.start();
    // Saves panels until the queue ends or kTemplatesRefreshStepMs has passed; the rest waits for
    // the next turn.
    while (m_templatesNext < m_templatesQueue.size() && step.elapsed() < kTemplatesRefreshStepMs) {
        const PanelDefinition& panel = m_templatesQueue.at(m_templatesNext++);
        // A panel that fails does not stop the others.
        tryLogged(lcStores,
                  "Could not refresh template: ", [&panel] { TemplatePanelLoader::saveAsTemplate(panel); });
    }
    if (m_templatesNext >= m_templatesQueue.size()) {
        // Clearing the queue is what stops scheduleTemplatesRefreshStep from queuing more steps.
        m_templatesQueue.clear();
        m_templatesNext = 0;
        return;
    }
    scheduleTemplatesRefreshStep();
}

QFuture<void> PanelsStore::retryLoadAfterFailure()
{
    // Does nothing unless the last load failed, so it cannot reload over panels that are in use.
    if (!state().loadFailed) {
        return readyFuture();
    }
    return loadPanels();
}

void PanelsStore::ensureEmergencyCopy()
{
    // Copies once per failure, only when no copy is recorded yet and the panel file still exists.
    if (!state().loadFailed || state().emergencyBackupPath ||
        !QFileInfo::exists(m_services.storage->panelsFilePath())) {
        return;
    }
    // Resolved directly rather than through resolveBackupRootForLoad, so a folder that cannot be
    // made throws to the caller.
    const QString root = m_services.backups->resolveRoot(BackupManager::readCustomFolderFromPrefs());
    const std::optional<QString> copy = m_services.storage->preserveUnreadableFile(root);
    // The throw comes before anything is written, so the unreadable file stays as it was.
    if (!copy) {
        throw Error(QStringLiteral("The unreadable panel file could not be copied to the backup folder, "
                                   "so it was left unchanged"));
    }
    setState(state().copyWith({.emergencyBackupPath = *copy}));
}

void PanelsStore::startFreshAfterLoadFailure()
{
    if (!state().loadFailed) {
        return;
    }
    // The copy comes first, so the defaults replace the unreadable file only after it has been
    // preserved or was already copied.
    ensureEmergencyCopy();
    setState(state().copyWith({.loadFailed = false}));
    loadDefaultPanels();
    autoSavePanelsToTemplates();
}

} // namespace qb
