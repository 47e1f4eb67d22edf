// The save chain of the panel store: saves strictly one after another, each deciding first
// whether the file still on disk deserves a snapshot.

#include "stores/panels_store.h"

#include "services/backup_manager.h"
#include "services/storage_service.h"
#include "utils/async.h"
#include "utils/log.h"

#include <QPromise>

#include <memory>
#include <utility>

namespace qb {

bool PanelsStore::isLargePanelRemoval(std::optional<int> lastWritten, int newCount)
{
    if (!lastWritten) {
        return false;
    }
    const int removed = *lastWritten - newCount;
    if (removed <= 0) {
        return false;
    }
    return removed >= 3 || removed * 2 > *lastWritten;
}

QFuture<void> PanelsStore::persistPanels()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> save = promise->future();
    // The tail is replaced before the save can start, so a save requested from inside this one
    // (a watcher reacting to the working copy being folded in) queues behind it.
    QFuture<void> previous = std::exchange(m_saveTail, save.then(uiContext(), [](QFuture<void> done) {
        try {
            done.waitForFinished();
        } catch (...) {
        }
    }));
    previous.then(uiContext(), [this, promise](QFuture<void>) {
        QFuture<void> running;
        try {
            running = persistPanelsNow();
        } catch (...) {
            running = failedFuture<void>(std::current_exception());
        }
        running.then(uiContext(), [promise](QFuture<void> done) {
            try {
                done.waitForFinished();
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
    });
    return save;
}

QFuture<void> PanelsStore::persistPanelsNow()
{
    if (state().isLoading) {
        return readyFuture();
    }
    if (state().isEditing) {
        flushWorkingButtons();
    }
    const QList<PanelDefinition> panels = state().panels;
    return backupBeforeSave(panels)
        .then(uiContext(), [this, panels] { return m_services.writePanels(panels); })
        .unwrap()
        .then(uiContext(), [this, count = static_cast<int>(panels.size())](QFuture<void> written) {
            try {
                written.waitForFinished();
                m_lastWrittenCount = count;
            } catch (...) {
                // The panels stay in memory; the next save writes them again.
                qbWarning(lcStores) << "Error persisting panels: " << describeError(std::current_exception());
            }
        });
}

QFuture<void> PanelsStore::backupBeforeSave(const QList<PanelDefinition>& panels)
{
    const SettingsState current = settings();
    const std::optional<QString> folder = current.customBackupFolder;
    const bool large = isLargePanelRemoval(m_lastWrittenCount, static_cast<int>(panels.size()));
    const BackupManager* backups = m_services.backups;
    StorageService* storage = m_services.storage;

    QFuture<bool> wanted;
    try {
        wanted = large ? readyFuture(true)
                       : backups->isAutomaticSnapshotDue(current.autoBackupEnabled, current.backupInterval,
                                                         folder);
    } catch (...) {
        wanted = failedFuture<bool>(std::current_exception());
    }
    return wanted
        .then(uiContext(),
              [=](bool go) -> QFuture<void> {
                  if (!go) {
                      return readyFuture();
                  }
                  return storage->readPanelsFileMaps()
                      .then(uiContext(),
                            [=](const std::optional<QList<json::Json>>& onDisk) -> QFuture<void> {
                                // Nothing on disk that a snapshot could keep.
                                if (!onDisk || onDisk->isEmpty()) {
                                    return readyFuture();
                                }
                                const std::optional<QString> label =
                                    large ? std::optional<QString>(QStringLiteral("before panels removed"))
                                          : std::nullopt;
                                return backups->createSnapshot(*onDisk, folder, label)
                                    .then(uiContext(),
                                          [=](const QString&) {
                                              return large ? readyFuture()
                                                           : backups->pruneSnapshots(current.backupsToRetain,
                                                                                     folder);
                                          })
                                    .unwrap();
                            })
                      .unwrap();
              })
        .unwrap()
        .then(uiContext(), [](QFuture<void> done) {
            try {
                done.waitForFinished();
            } catch (...) {
                qbWarning(lcStores) << "Error creating backup before save: " << describeError(std::current_exception());
            }
        });
}

bool PanelsStore::writeBackInto(PanelsState& next) const
{
    if (!next.isEditing || !next.selectedPanelId) {
        return false;
    }
    for (PanelDefinition& panel : next.panels) {
        if (panel.id() == *next.selectedPanelId) {
            // An emptied working copy is written too, or deleted buttons would come back.
            panel = panel.copyWith({.buttons = next.workingButtons});
            return true;
        }
    }
    return false;
}

void PanelsStore::flushWorkingButtons()
{
    const std::optional<PanelDefinition> panel = state().selectedPanel();
    if (panel && state().isEditing && panel->buttons() == state().workingButtons) {
        return;
    }
    PanelsState next = state();
    if (writeBackInto(next)) {
        setState(std::move(next));
    }
}

void PanelsStore::saveEdits()
{
    PanelsState next = state();
    if (!writeBackInto(next)) {
        return;
    }
    setState(std::move(next));
    persistPanels();
}

QFuture<void> PanelsStore::savePanelsImmediately()
{
    if (state().isEditing) {
        saveEdits();
    }
    return persistPanels();
}

QFuture<QString> PanelsStore::backupNow()
{
    return m_saveTail
        .then(uiContext(),
              [this]() -> QFuture<QString> {
                  if (state().isEditing) {
                      flushWorkingButtons();
                  }
                  if (state().panels.isEmpty()) {
                      throw Error(QStringLiteral("There are no panels to back up"));
                  }
                  QList<json::Json> objects;
                  for (const PanelDefinition& panel : state().panels) {
                      objects.append(panel.toJson());
                  }
                  return m_services.backups->createSnapshot(objects, settings().customBackupFolder,
                                                            QStringLiteral("manual"));
              })
        .unwrap();
}

QFuture<void> PanelsStore::flushOnClose()
{
    if (state().isEditing) {
        saveEdits();
    }
    return m_saveTail;
}

} // namespace qb
