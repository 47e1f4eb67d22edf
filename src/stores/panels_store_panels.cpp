// Panel-level operations of the panel store: adding, deleting, moving and renaming panels, and what
// import, export and restore do to the panel list. The files themselves are read and written by
// PanelTransferService.

#include "stores/panels_store.h"

#include "services/backup_manager.h"
#include "services/panel_transfer_service.h"
#include "services/template_panel_loader.h"
#include "utils/async.h"
#include "utils/file_io.h"
#include "utils/log.h"
#include "utils/uuid.h"

#include <QElapsedTimer>
#include <QPromise>
#include <QSet>

#include <algorithm>
#include <memory>
#include <utility>

namespace qb {

namespace {

qsizetype indexOfPanel(const QList<PanelDefinition>& panels, const std::optional<QString>& id)
{
    if (!id) {
        return -1;
    }
    for (qsizetype i = 0; i < panels.size(); ++i) {
        if (panels[i].id() == *id) {
            return i;
        }
    }
    return -1;
}

} // namespace

PanelTransferService& PanelsStore::transfer() const
{
    return m_services.transfer ? *m_services.transfer : PanelTransferService::instance();
}

// ---------------------------------------------------------------------------------------------
// Panels

void PanelsStore::newPanel()
{
    addSelectedPanel(PanelDefinition(std::nullopt, QStringLiteral("New Panel")), true);
}

void PanelsStore::newInteractivePanel()
{
    // An interactive panel has no buttons to edit, so edit mode has nothing to pick up.
    addSelectedPanel(PanelDefinition(std::nullopt, QStringLiteral("New Interactive Panel"), std::nullopt, {},
                                     PanelDefinition::interactiveKind, InteractivePanelSpec()),
                     false);
}

void PanelsStore::addSelectedPanel(const PanelDefinition& panel, bool editItNow)
{
    if (state().isEditing) {
        saveEdits();
    }
    PanelsState next = state();
    next.panels.append(panel);
    next.selectedPanelId = panel.id();
    next.workingButtons.clear();
    next.selection.clear();
    next.undoStack.clear();
    next.redoStack.clear();
    setState(std::move(next));
    // A panel new to this edit mode has no earlier version for the history.
    if (editItNow && state().isEditing) {
        refillWorkingButtons();
    }
    persistPanels();
}

void PanelsStore::deleteCurrentPanel()
{
    if (state().panels.size() < 2) {
        return;
    }
    if (state().isEditing && state().selectedPanelId) {
        saveEdits();
    }
    const qsizetype index = indexOfPanel(state().panels, state().selectedPanelId);
    if (index < 0) {
        return;
    }
    backUpDeletedPanel(state().panels[index]);

    PanelsState next = state();
    next.panels.removeAt(index);
    const PanelDefinition& shown = next.panels[std::max<qsizetype>(index - 1, 0)];
    next.selectedPanelId = shown.id();
    next.workingButtons = shown.buttons();
    next.selection.clear();
    next.undoStack.clear();
    next.redoStack.clear();
    setState(std::move(next));
    persistPanels();
}

void PanelsStore::backUpDeletedPanel(const PanelDefinition& panel)
{
    try {
        recordBackupOutcome(m_services.backups->backupPanel(panel, settings().customBackupFolder));
    } catch (...) {
        qbWarning(lcStores) << "Error backing up deleted panel: " << logText(std::current_exception());
    }
}

void PanelsStore::moveSelectedPanelLeft()
{
    const qsizetype index = indexOfPanel(state().panels, state().selectedPanelId);
    if (index <= 0) {
        return;
    }
    PanelsState next = state();
    next.panels.swapItemsAt(index, index - 1);
    setState(std::move(next));
    persistPanels();
}

void PanelsStore::moveSelectedPanelRight()
{
    const qsizetype index = indexOfPanel(state().panels, state().selectedPanelId);
    if (index < 0 || index + 1 >= state().panels.size()) {
        return;
    }
    PanelsState next = state();
    next.panels.swapItemsAt(index, index + 1);
    setState(std::move(next));
    persistPanels();
}

void PanelsStore::changeSelectedPanel(const PanelDefinitionChanges& changes)
{
    const qsizetype index = indexOfPanel(state().panels, state().selectedPanelId);
    if (index < 0) {
        return;
    }
    PanelsState next = state();
    next.panels[index] = next.panels[index].copyWith(changes);
    setState(std::move(next));
    persistPanels();
}

void PanelsStore::setSelectedPanelTitle(const QString& title)
{
    changeSelectedPanel({.title = title});
}

void PanelsStore::setSelectedPanelAccentHex(const QString& accentHex)
{
    changeSelectedPanel({.accentHex = accentHex});
}

void PanelsStore::updateSelectedPanelInteractiveSpec(const InteractivePanelSpec& spec)
{
    changeSelectedPanel({.interactiveSpec = spec});
}

// ---------------------------------------------------------------------------------------------
// Import and restore

PanelsStore::TitleNumbering::TitleNumbering(const QList<PanelDefinition>& panels)
{
    m_taken.reserve(panels.size());
    for (const PanelDefinition& panel : panels) {
        m_taken.insert(panel.title());
    }
}

QString PanelsStore::TitleNumbering::take(const QString& title)
{
    if (!m_taken.contains(title)) {
        m_taken.insert(title);
        return title;
    }
    // Each title remembers the number it stopped at, so 3,000 panels of one title cost 3,000
    // steps, not a scan from 2 for each of them.
    int n = m_nextNumber.value(title, 2);
    QString candidate;
    do {
        candidate = title + QStringLiteral(" (") + QString::number(n++) + QLatin1Char(')');
    } while (m_taken.contains(candidate));
    m_nextNumber.insert(title, n);
    m_taken.insert(candidate);
    return candidate;
}

void PanelsStore::appendPanels(const QList<PanelDefinition>& added, bool clearLoadFailure)
{
    if (state().isEditing) {
        saveEdits();
    }
    const PanelsState before = state();
    PanelsState next = state();
    next.panels.append(added);
    next.selectedPanelId = added.last().id();
    if (next.isEditing) {
        next.workingButtons = added.last().buttons();
    }
    next.selection.clear();
    next.undoStack.clear();
    next.redoStack.clear();
    next.lastEditedButtonID.reset();
    if (clearLoadFailure) {
        next.loadFailed = false;
    }
    // Added panels are not recorded for the history: they have no version from before.
    setState(std::move(next));
    const int failedBefore = state().failedSaves;
    persistPanels();
    if (state().failedSaves != failedBefore) {
        // Panels that never reached the disk would be gone after a restart: the import or
        // restore fails instead, and the list is as it was.
        const QString reason = state().saveFailure.value_or(QString());
        setState(before.copyWith({.saveFailure = reason, .failedSaves = state().failedSaves}));
        throw fileio::FileError(QStringLiteral("The panels could not be saved: ") + reason, reason);
    }
}

bool PanelsStore::importPanel(const std::optional<QString>& path)
{
    if (!path || path->isEmpty()) {
        return false;
    }
    return importPanelFromPath(*path) > 0;
}

int PanelsStore::importPanelFromPath(const QString& path)
{
    if (!PanelTransferService::isImportable(path)) {
        return 0;
    }
    return tryLogged(lcStores, "Error importing panel from path: ",
                     [&] {
                         // Every panel is read before any image is written, so an unreadable
                         // panel writes nothing.
                         QList<PanelDefinition> panels = PanelTransferService::readPanels(path, true);
                         if (panels.isEmpty()) {
                             return 0;
                         }
                         TitleNumbering titles(state().panels);
                         for (PanelDefinition& panel : panels) {
                             panel = panel.copyWith({.title = titles.take(panel.title())});
                         }
                         for (PanelDefinition& panel : panels) {
                             panel = transfer().settleImages(panel);
                         }
                         appendPanels(panels, false);
                         return static_cast<int>(panels.size());
                     })
        .value_or(0);
}

int PanelsStore::restoreFromBackupFile(const QString& path)
{
    QList<PanelDefinition> panels = PanelTransferService::readPanels(path, false);
    if (panels.isEmpty()) {
        throw json::JsonError("This file contains no panels");
    }
    QSet<QString> ids;
    ids.reserve(state().panels.size() + panels.size());
    for (const PanelDefinition& panel : state().panels) {
        ids.insert(panel.id());
    }
    for (PanelDefinition& panel : panels) {
        // The id names the panel's image folder, so only a fresh, well-formed one is kept.
        if (ids.contains(panel.id()) || !isCanonicalUuid(panel.id())) {
            panel = panel.copyWith({.id = newUuid()});
        }
        ids.insert(panel.id());
    }
    for (PanelDefinition& panel : panels) {
        panel = transfer().settleImages(panel);
    }
    // After a failed load the save below writes over the unreadable file.
    ensureEmergencyCopy();
    appendPanels(panels, true);
    return static_cast<int>(panels.size());
}

// ---------------------------------------------------------------------------------------------
// Export

PanelsStore::ExportOutcome PanelsStore::exportCurrentPanel(const std::optional<QString>& path)
{
    const std::optional<PanelDefinition> panel = state().selectedPanel();
    if (!panel || !path || path->isEmpty()) {
        return ExportOutcome::cancelled;
    }
    const bool written =
        tryLogged(lcStores, "Error exporting panel: ", [&] { transfer().exportPanel(*panel, *path); });
    return written ? ExportOutcome::exported : ExportOutcome::failed;
}

QString PanelsStore::exportPanelToTemplates()
{
    const std::optional<PanelDefinition> panel = state().selectedPanel();
    if (!panel) {
        return QStringLiteral("No panel selected");
    }
    try {
        TemplatePanelLoader::saveAsTemplate(panel->toJson());
        return QStringLiteral("Exported \"") + panel->title() + QStringLiteral("\" to Templates");
    } catch (...) {
        return QStringLiteral("Export failed: ") + describeError(std::current_exception());
    }
}

// One export of every panel to Templates: the panels as they stood when it was asked for, and how
// far it has got.
struct PanelsStore::TemplatesExport
{
    QList<PanelDefinition> panels;
    qsizetype next = 0;
    qsizetype saved = 0;
    QPromise<QString> done;
};

QFuture<QString> PanelsStore::exportAllToTemplates()
{
    auto job = std::make_shared<TemplatesExport>();
    job->panels = state().panels;
    job->done.start();
    QFuture<QString> message = job->done.future();
    scheduleTemplatesExportStep(job);
    return message;
}

void PanelsStore::scheduleTemplatesExportStep(const std::shared_ptr<TemplatesExport>& job)
{
    // Each step is a turn of the event loop of its own, never a continuation of the one before, so
    // the stack stays flat however many panels there are. A store destroyed meanwhile takes its
    // queued step with it, and the unfinished promise cancels the message.
    QMetaObject::invokeMethod(
        &m_templatesContext,
        [this, job] {
            QElapsedTimer step;
            step.start();
            while (job->next < job->panels.size() && step.elapsed() < kTemplatesRefreshStepMs) {
                const PanelDefinition& panel = job->panels.at(job->next++);
                if (tryLogged(lcStores, "Error exporting a panel to the templates folder: ", [&panel] {
                        TemplatePanelLoader::saveAsTemplate(panel.toJson());
                    })) {
                    ++job->saved;
                }
            }
            if (job->next < job->panels.size()) {
                scheduleTemplatesExportStep(job);
                return;
            }
            const qsizetype n = job->saved;
            job->done.addResult(QStringLiteral("Exported ") + QString::number(n) + QStringLiteral(" panel") +
                                (n == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" to Templates"));
            job->done.finish();
        },
        Qt::QueuedConnection);
}

} // namespace qb
