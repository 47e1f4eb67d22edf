#include "stores/panels_store.h"

#include "services/backup_manager.h"
#include "services/launch_file_service.h"
#include "services/settings_manager.h"
#include "services/storage_service.h"
#include "services/template_panel_loader.h"
#include "utils/async.h"
#include "utils/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace qb {

namespace {

const char* const kDefaultPanelFiles[] = {
    "Basic_-_Spinal.pnx",
    "Basic_-_Muscle_Assessment.pnx",
    "Basic_-_Peripheral.pnx",
    "Basic_-_Neurological_Assessment.pnx",
};

const QString kWelcomeColor = QStringLiteral("#3B82F6");

PanelDefinition readPanelFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(file.errorString());
    }
    return PanelDefinition::fromJson(json::parse(file.readAll()));
}

PanelDefinition welcomePanel()
{
    PanelButton hello(std::nullopt, QStringLiteral("Hello"), QStringLiteral("Hello, "), 20, 20, 60, 30,
                      std::nullopt, kWelcomeColor);
    return PanelDefinition(std::nullopt, QStringLiteral("Welcome"), kWelcomeColor, {hello});
}

// Saves the templates one after another; a panel that fails does not stop the others.
QFuture<void> saveTemplatesFrom(std::shared_ptr<const QList<json::Json>> panels, qsizetype index)
{
    if (index >= panels->size()) {
        return readyFuture();
    }
    QFuture<void> one;
    try {
        one = TemplatePanelLoader::saveAsTemplate(panels->at(index));
    } catch (...) {
        one = failedFuture<void>(std::current_exception());
    }
    return one
        .then(uiContext(),
              [panels, index](QFuture<void> saved) {
                  try {
                      saved.waitForFinished();
                  } catch (...) {
                      qbWarning(lcStores) << "Could not refresh template: " << describeError(std::current_exception());
                  }
                  return saveTemplatesFrom(panels, index + 1);
              })
        .unwrap();
}

} // namespace

PanelsStore& PanelsStore::instance()
{
    static PanelsStore store;
    return store;
}

PanelsStore::PanelsStore() : PanelsStore(Collaborators()) {}

PanelsStore::PanelsStore(Collaborators collaborators)
    : ObservableStore<PanelsState>(PanelsState::initial()), m_services(std::move(collaborators)),
      m_loading(readyFuture()), m_saveTail(readyFuture())
{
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

    m_loading =
        BackupManager::readCustomFolderFromPrefs()
            .then(uiContext(),
                  [this](const std::optional<QString>& folder) {
                      return m_services.backups->resolveRoot(folder);
                  })
            .unwrap()
            .then(uiContext(), [this](const QString& root) { return m_services.storage->loadPanels(root); })
            .unwrap()
            .then(uiContext(),
                  [this](const PanelsLoadResult& result) -> QFuture<bool> {
                      if (result.outcome == PanelsLoadOutcome::loadFailed) {
                          setState(state().copyWith({.isLoading = false,
                                                     .loadFailed = true,
                                                     .emergencyBackupPath = result.emergencyBackupPath}));
                          return readyFuture(false);
                      }
                      if (!result.panels.isEmpty()) {
                          m_lastWrittenCount = static_cast<int>(result.panels.size());
                          setState(state().copyWith({.panels = result.panels,
                                                     .selectedPanelId = result.panels.first().id(),
                                                     .isLoading = false,
                                                     .loadFailed = false}));
                          return readyFuture(true);
                      }
                      return loadDefaultPanels().then(uiContext(), [] { return true; });
                  })
            .unwrap()
            .then(uiContext(),
                  [this](bool loaded) -> QFuture<void> {
                      if (!loaded) {
                          // The launch file stays pending until a load succeeds.
                          return readyFuture();
                      }
                      autoSavePanelsToTemplates();
                      const std::optional<QString> launchPath = m_services.launchFile->consumePendingPath();
                      if (!launchPath) {
                          return readyFuture();
                      }
                      return importPanelFromPath(*launchPath).then(uiContext(), [](int) {});
                  })
            .unwrap()
            .then(uiContext(), [this](QFuture<void> finished) {
                try {
                    finished.waitForFinished();
                } catch (...) {
                    qbWarning(lcStores) << "Error loading panels: " << describeError(std::current_exception());
                    setState(state().copyWith({.isLoading = false}));
                }
            });
    return m_loading;
}

QFuture<void> PanelsStore::loadDefaultPanels()
{
    QList<PanelDefinition> panels;
    for (const char* name : kDefaultPanelFiles) {
        const QString fileName = QString::fromLatin1(name);
        try {
            panels.append(readPanelFile(QDir(m_services.defaultPanelsFolder).filePath(fileName)));
        } catch (...) {
            qbWarning(lcStores) << "❌ Failed to load assets/default_panels/" << fileName << ": "
                    << describeError(std::current_exception());
        }
    }
    if (panels.isEmpty()) {
        panels.append(welcomePanel());
    }
    // Straight to the file: the save chain skips every save while loading.
    return m_services.writePanels(panels).then(uiContext(), [this, panels] {
        m_lastWrittenCount = static_cast<int>(panels.size());
        setState(state().copyWith({.panels = panels,
                                   .selectedPanelId = panels.first().id(),
                                   .isLoading = false,
                                   .loadFailed = false}));
    });
}

QFuture<void> PanelsStore::autoSavePanelsToTemplates()
{
    auto objects = std::make_shared<QList<json::Json>>();
    for (const PanelDefinition& panel : state().panels) {
        objects->append(panel.toJson());
    }
    return saveTemplatesFrom(objects, 0);
}

QFuture<void> PanelsStore::retryLoadAfterFailure()
{
    if (!state().loadFailed) {
        return readyFuture();
    }
    return loadPanels();
}

QFuture<void> PanelsStore::ensureEmergencyCopy()
{
    if (!state().loadFailed || state().emergencyBackupPath ||
        !QFileInfo::exists(m_services.storage->panelsFilePath())) {
        return readyFuture();
    }
    return BackupManager::readCustomFolderFromPrefs()
        .then(
            uiContext(),
            [this](const std::optional<QString>& folder) { return m_services.backups->resolveRoot(folder); })
        .unwrap()
        .then(uiContext(), [this](const QString& root) {
            const std::optional<QString> copy = m_services.storage->preserveUnreadableFile(root);
            if (!copy) {
                throw Error(
                    QStringLiteral("The unreadable panel file could not be copied to the backup folder, "
                                   "so it was left unchanged"));
            }
            setState(state().copyWith({.emergencyBackupPath = *copy}));
        });
}

QFuture<void> PanelsStore::startFreshAfterLoadFailure()
{
    if (!state().loadFailed) {
        return readyFuture();
    }
    return ensureEmergencyCopy()
        .then(uiContext(),
              [this] {
                  setState(state().copyWith({.loadFailed = false}));
                  return loadDefaultPanels();
              })
        .unwrap()
        .then(uiContext(), [this] { autoSavePanelsToTemplates(); });
}

} // namespace qb
