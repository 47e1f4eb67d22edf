// The save chain of the panel store: saves strictly one after another, each deciding first
// whether the file still on disk deserves a snapshot. Every save is done when it returns.

#include "stores/panels_store.h"

#include "services/backup_manager.h"
#include "services/storage_service.h"
#include "utils/async.h"
#include "utils/file_io.h"
#include "utils/log.h"

#include <QFileInfo>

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

void PanelsStore::persistPanels()
{
    // A save requested from inside this one (a watcher reacting to the working copy being folded
    // in) runs after it, so saves never overlap and the last one sees the latest state.
    ++m_savesPending;
    if (m_saving) {
        return;
    }
    m_saving = true;
    while (m_savesPending > 0) {
        --m_savesPending;
        try {
            persistPanelsNow();
        } catch (...) {
            recordSaveFailure(std::current_exception(), "Error persisting panels: ");
        }
    }
    m_saving = false;
}

void PanelsStore::recordSaveFailure(const std::exception_ptr& error, const char* context)
{
    logError(lcStores, context, error);
    setState(state().copyWith(
        {.saveFailure = fileio::failureReason(error), .failedSaves = state().failedSaves + 1}));
}

void PanelsStore::recordBackupOutcome(const std::optional<QString>& failure)
{
    if (failure == state().backupFailure) {
        return;
    }
    PanelsState::Changes changes{.backupFailure = failure};
    if (failure) {
        changes.failedBackups = state().failedBackups + 1;
    }
    setState(state().copyWith(changes));
}

void PanelsStore::checkPanelsFileKnown() const
{
    // Known once a load read the file or panels were written; after a failed load the emergency
    // copy keeps the unusable file. Otherwise the load stopped on an error and the panels in
    // memory are not those on disk: an import or a restore adds to the file, never replaces it.
    if (m_lastWrittenCount || state().loadFailed || state().emergencyBackupPath ||
        !QFileInfo::exists(m_services.storage->panelsFilePath())) {
        return;
    }
    const std::optional<QList<json::Json>> onDisk = m_services.storage->readPanelsFileMaps();
    if (!onDisk || !onDisk->isEmpty()) {
        throw Error(QStringLiteral("The panel file could not be read, so it was left as it is"));
    }
}

void PanelsStore::persistPanelsNow()
{
    if (state().isLoading) {
        return;
    }
    checkPanelsFileKnown();
    if (state().isEditing) {
        flushWorkingButtons();
    }
    const QList<PanelDefinition> panels = state().panels;
    backupBeforeSave(panels);
    // On failure the panels stay in memory; the next save writes them again.
    m_services.writePanels(panels);
    m_lastWrittenCount = static_cast<int>(panels.size());
    if (state().saveFailure) {
        setState(state().copyWith({.saveFailure = std::nullopt}));
    }
}

void PanelsStore::backupBeforeSave(const QList<PanelDefinition>& panels)
{
    const SettingsState current = settings();
    const std::optional<QString> folder = current.customBackupFolder;
    const bool large = isLargePanelRemoval(m_lastWrittenCount, static_cast<int>(panels.size()));
    const BackupManager* backups = m_services.backups;
    try {
        if (!large &&
            !backups->isAutomaticSnapshotDue(current.autoBackupEnabled, current.backupInterval, folder)) {
            return;
        }
        const std::optional<QList<json::Json>> onDisk = m_services.storage->readPanelsFileMaps();
        // Nothing on disk that a snapshot could keep.
        if (!onDisk || onDisk->isEmpty()) {
            return;
        }
        const std::optional<QString> label =
            large ? std::optional<QString>(QStringLiteral("before panels removed")) : std::nullopt;
        backups->createSnapshot(*onDisk, folder, label);
        if (!large) {
            backups->pruneSnapshots(current.backupsToRetain, folder);
        }
        recordBackupOutcome(std::nullopt);
    } catch (...) {
        // The save goes on; the user learns that this one has no snapshot before it.
        logError(lcStores, "Error creating backup before save: ", std::current_exception());
        recordBackupOutcome(describeError(std::current_exception()));
    }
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

void PanelsStore::savePanelsImmediately()
{
    if (state().isEditing) {
        saveEdits();
    }
    persistPanels();
}

QString PanelsStore::backupNow()
{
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
}

void PanelsStore::flushOnClose()
{
    if (state().isEditing) {
        saveEdits();
    }
}

} // namespace qb
