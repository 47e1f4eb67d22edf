#pragma once

#include "stores/editing_signals.h"
#include "stores/observable_store.h"
#include "stores/panels_state.h"
#include "stores/settings_state.h"
#include "utils/json_fwd.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace qb {

class BackupManager;
class LaunchFileService;
class PanelTransferService;
class StorageService;
struct PanelsLoadResult;

// The one store of panels and buttons: loading with recovery, the save chain, and edit mode with
// its working copy, undo, selection and clipboard.
class PanelsStore : public ObservableStore<PanelsState>
{
public:
    // Throws qb::Error when the file could not be written.
    using PanelsWriter = std::function<void(const QList<PanelDefinition>&)>;

    // Everything the store talks to; left-out parts are the process-wide instances.
    struct Collaborators
    {
        StorageService* storage = nullptr;
        const BackupManager* backups = nullptr;
        LaunchFileService* launchFile = nullptr;
        // Reads and writes the panel files of import, export and restore.
        PanelTransferService* transfer = nullptr;
        // The current settings, read whenever one is needed.
        std::function<SettingsState()> settings;
        // Writes the whole panel file; the storage service's savePanels unless replaced.
        PanelsWriter writePanels;
        // Folder holding the default panel files.
        QString defaultPanelsFolder = QStringLiteral(":/assets/default_panels");
    };

    // The application-wide store, created on first use; needs the storage service initialised.
    static PanelsStore& instance();

    // Starts loading the panel file at once, without waiting for it.
    PanelsStore();
    explicit PanelsStore(Collaborators collaborators);

    // Finishes when the load started by the constructor (or the latest retry) has ended.
    QFuture<void> loading() const { return m_loading; }

    // The Templates folder is refreshed from the panels after every load, in turns of the event
    // loop of a few milliseconds each. While held (the program holds it until its window has
    // shown its first frame) the refresh waits; releasing it starts one that is due.
    void holdTemplatesRefresh(bool held);
    bool isRefreshingTemplates() const { return !m_templatesQueue.isEmpty(); }
    static constexpr int kTemplatesRefreshStepMs = 8;

    // --- Loading and recovery

    bool canEnterEditMode() const;
    // Only after a failed load: loads again.
    QFuture<void> retryLoadAfterFailure();
    // Only after a failed load: writes the default panels over the unusable file. Refused with
    // qb::Error when that file has no emergency copy and none can be made, so it is never the only
    // copy that gets overwritten.
    void startFreshAfterLoadFailure();

    // Adds the panels of a panel file and gives how many were imported, 0 on any failure; a
    // launch file goes through here once the panels have loaded.
    int importPanelFromPath(const QString& path);

    // --- Saving

    // In edit mode writes the working copy back first, then saves.
    void savePanelsImmediately();
    // A "manual" snapshot of the panels in memory; gives its folder, throws qb::Error.
    QString backupNow();
    // For the window closing: writes an open working copy back and saves it, so the process may
    // end without losing edits.
    void flushOnClose();

    // Whether a save of newCount panels, after lastWritten were written, removes enough panels to
    // deserve a snapshot first.
    static bool isLargePanelRemoval(std::optional<int> lastWritten, int newCount);

    // --- Edit mode

    void beginEditing();
    void endEditing();
    // Emitted by beginEditing and endEditing when the mode really changes.
    EditingSignals* editingSignals() { return &m_editingSignals; }
    void recordUndo();
    void undo();
    void redo();
    void updateButton(const QString& buttonId, const PanelButton& button);
    void addButton();
    void addButtonFromTemplate(const QString& label, const QString& output,
                               const std::optional<QString>& colorHex = std::nullopt,
                               const std::optional<QString>& textColorHex = std::nullopt,
                               std::optional<double> x = std::nullopt, std::optional<double> y = std::nullopt,
                               std::optional<double> width = std::nullopt,
                               std::optional<double> height = std::nullopt);
    void deleteButton(const QString& buttonId);
    void duplicateButton(const QString& buttonId);
    void selectButton(const QString& buttonId);
    void selectAll();
    void clearSelection();
    void selectButtonsInRect(const QRectF& rect);
    void copySelectedButtons();
    void cutSelectedButtons();
    void deleteSelectedButtons();
    void pasteButtons();
    // Shows another panel; in edit mode the working copy is written back and the new panel's
    // buttons become the working copy.
    // By value: the id may come from the state this replaces.
    void selectPanel(QString panelId);

    // Panels, import, export and restore

    enum class ExportOutcome
    {
        exported,
        cancelled,
        failed
    };

    void newPanel();
    void newInteractivePanel();
    // Refused while fewer than two panels exist; the deleted panel goes to the panel history.
    void deleteCurrentPanel();
    void moveSelectedPanelLeft();
    void moveSelectedPanelRight();
    void setSelectedPanelTitle(const QString& title);
    void setSelectedPanelAccentHex(const QString& accentHex);
    void updateSelectedPanelInteractiveSpec(const InteractivePanelSpec& spec);
    // Imports the file the user chose (nothing: the dialog was cancelled); true when at least one
    // panel was imported.
    bool importPanel(const std::optional<QString>& path);
    // Writes the shown panel (".ipnx" with its images for an interactive one) to the path the user
    // chose (nothing: the dialog was cancelled).
    ExportOutcome exportCurrentPanel(const std::optional<QString>& path);
    QString exportPanelToTemplates();
    // Saves every panel as a template, a few milliseconds of writing per turn of the event loop so
    // that thousands of panels never hold up the window; gives the message once all are written.
    QFuture<QString> exportAllToTemplates();
    // Adds the panels of a backup file, replacing none; every failure is thrown to the caller.
    int restoreFromBackupFile(const QString& path);

    // --- Sizes and fonts

    // The outcome of matching sizes, shown as a bar: orange for a warning, green otherwise.
    struct MatchResult
    {
        bool isWarning = false;
        QString message;

        bool operator==(const MatchResult& other) const = default;
    };

    void resizeSelection(double width, double height);
    void resizeSelectionToSmall();
    void resizeSelectionToMedium();
    void resizeSelectionToLarge();
    std::optional<MatchResult> matchSizeToEdited();
    std::optional<MatchResult> matchHeightToEdited();
    std::optional<MatchResult> matchWidthToEdited();
    // Records no undo step: the caller records one before a slider drag or a typed value.
    void setFontSize(double size);
    void increaseFontSize();
    void decreaseFontSize();

    // --- Quick edits and placing

    // The working copy in edit mode, else the selected panel's buttons.
    QList<PanelButton> liveButtons() const;
    // The buttons a menu opened on this button acts on; in edit mode may select it alone.
    QSet<QString> menuTargets(const QString& buttonId);
    void quickDelete(const QSet<QString>& ids);
    int copyButtonsToClipboard(const QSet<QString>& ids);
    QStringList quickDuplicate(const QSet<QString>& ids);
    void quickResize(const QSet<QString>& ids, const QSizeF& size, const QString& buttonId);
    void quickSetColor(const QSet<QString>& ids, const QString& colorHex);
    QString quickAddButtonAt(const QPointF& point);
    QStringList pasteButtonsAt(const QPointF& point);
    void beginPlacing(const QString& buttonId);
    void endPlacing();
    void finishPlacingDrag(const QString& buttonId, const QPointF& topLeft);
    void quickUndo();
    // Outside edit mode writes a history copy of the panel first.
    void updateButtonContent(const QString& buttonId, const QString& label,
                             const Clearable<QString>& output = {}, const Clearable<QString>& imagePath = {});

    // Moves the button down in grid steps until it overlaps none of the others or would leave
    // the canvas.
    static PanelButton nudgeClear(const PanelButton& button, const QList<PanelButton>& others);

private:
    // The last edited button when selected, else the top-left selected one; and which it was.
    std::optional<std::pair<PanelButton, bool>> resolveMatchReference() const;
    std::optional<MatchResult> matchToEdited(bool matchHeight, bool matchWidth);
    // Edit mode: an undo step and a new working copy. Otherwise the selected panel's buttons
    // change, with a quick-undo entry, and are saved.
    void applyQuickEdit(const std::function<QList<PanelButton>(QList<PanelButton>)>& change,
                        const std::optional<QStringList>& selection = std::nullopt,
                        const Clearable<QString>& lastEditedButtonID = {});
    // Appends new buttons as a quick edit; a single one outside edit mode starts placing.
    QStringList finishAdding(const QList<PanelButton>& added);

private:
    // Titles of imported panels: a title already taken gets " (2)", " (3)", ... the first free
    // number, in time linear in the number of panels.
    class TitleNumbering
    {
    public:
        explicit TitleNumbering(const QList<PanelDefinition>& panels);
        QString take(const QString& title);

    private:
        QSet<QString> m_taken;
        QHash<QString, int> m_nextNumber;
    };
    void backUpDeletedPanel(const PanelDefinition& panel);
    // Replaces fields of the selected panel and saves; nothing without a selection.
    void changeSelectedPanel(const PanelDefinitionChanges& changes);
    PanelTransferService& transfer() const;
    // Appends imported or restored panels, selecting the last, and saves them; when that save
    // fails the list is left as it was and fileio::FileError is thrown.
    void appendPanels(const QList<PanelDefinition>& added, bool clearLoadFailure);

    QFuture<void> loadPanels();
    void finishLoading(const PanelsLoadResult& result);
    void loadDefaultPanels();
    void autoSavePanelsToTemplates();
    void scheduleTemplatesRefreshStep();
    struct TemplatesExport;
    void scheduleTemplatesExportStep(const std::shared_ptr<TemplatesExport>& job);
    void refreshTemplatesStep(quint64 generation);
    // Makes the emergency copy when none exists yet and the unusable file is still there; throws
    // qb::Error when it cannot.
    void ensureEmergencyCopy();

    // Saves now; a save asked for during a save runs right after it. Failures are logged.
    void persistPanels();
    void persistPanelsNow();
    // Logs a failed write of the panel file and says it in the state.
    void recordSaveFailure(const std::exception_ptr& error, const char* context);
    // Says in the state why the backup folder or a snapshot failed (none: it worked again); the
    // same failure save after save is counted once.
    void recordBackupOutcome(const std::optional<QString>& failure);
    // Throws qb::Error when a save would write over a panel file this store never read.
    void checkPanelsFileKnown() const;
    void backupBeforeSave(const QList<PanelDefinition>& panels);
    void saveEdits();
    void flushWorkingButtons();

    // Refills the working copy from the selected panel, emptying what belongs to the old one.
    void refillWorkingButtons();
    void recordPanelAtEditStart(const PanelDefinition& panel);
    // Appends a new panel and selects it; with editItNow, an open edit mode goes on with it.
    void addSelectedPanel(const PanelDefinition& panel, bool editItNow);

    SettingsState settings() const;
    // The panels with the selected one's buttons replaced by the working copy; false without one.
    bool writeBackInto(PanelsState& next) const;

    Collaborators m_services;
    EditingSignals m_editingSignals;
    QFuture<void> m_loading;
    bool m_saving = false;
    // Saves asked for and not yet run; those asked for during a save run after it.
    int m_savesPending = 0;
    std::optional<int> m_lastWrittenCount;
    // Panel id and record of each panel as it was when this edit mode first showed it.
    QList<QPair<QString, PanelDefinition>> m_panelsAtEditStart;

    // The panels whose templates are still to be refreshed, from the next one on. A new load
    // starts a new generation, which ends the steps of the one before.
    QList<PanelDefinition> m_templatesQueue;
    qsizetype m_templatesNext = 0;
    quint64 m_templatesGeneration = 0;
    bool m_templatesHeld = false;
    bool m_templatesStepScheduled = false;
    // Last, so that it goes first: a step still queued then never runs on a store being destroyed.
    QObject m_templatesContext;
};

} // namespace qb
