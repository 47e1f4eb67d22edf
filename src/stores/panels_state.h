#pragma once

#include "models/clearable.h"
#include "models/panel_button.h"
#include "models/panel_definition.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qb {

// The buttons of one panel before a quick edit outside edit mode.
struct QuickEditUndoEntry
{
    QList<PanelButton> buttons;
    QString panelId;

    bool operator==(const QuickEditUndoEntry& other) const = default;
};

// The state of the panel store: one immutable record, replaced whole on every change. It has no
// equality of its own, so every new record reaches every watcher of the whole state.
struct PanelsState
{
    // All panels in tab order.
    QList<PanelDefinition> panels;
    std::optional<QString> selectedPanelId;
    bool isEditing = false;
    // Edit mode's working copy of the selected panel's buttons.
    QList<PanelButton> workingButtons;
    // Ids of the selected buttons, in the order they were selected, each once.
    QStringList selection;
    // Earlier working copies, oldest first, at most undoLimit.
    QList<QList<PanelButton>> undoStack;
    QList<QList<PanelButton>> redoStack;
    bool isLoading = false;
    // The store's own clipboard, never the system one.
    QList<PanelButton> clipboard;
    std::optional<QString> lastEditedButtonID;
    // The panel file is unusable; the recovery screen shows.
    bool loadFailed = false;
    std::optional<QString> emergencyBackupPath;
    std::optional<QString> placingButtonId;
    QList<QuickEditUndoEntry> quickEditUndoStack;
    // Why the last save failed (the system's text), cleared by the next save that succeeds. While
    // it is set, the panels in memory are not what the panel file holds.
    std::optional<QString> saveFailure;
    // Saves that failed since the store was made; a view says so once for each new one.
    int failedSaves = 0;
    // Why the backup folder or a snapshot before a save could not be written, cleared by the next
    // backup step that works; the save itself went on.
    std::optional<QString> backupFailure;
    // Backup failures since the store was made, counting one failure that repeats save after save
    // once; a view says so once for each.
    int failedBackups = 0;

    static constexpr int undoLimit = 50;

    static PanelsState initial() { return {}; }

    // Left-out fields keep their value; the Clearable ones are cleared by an explicit none.
    struct Changes
    {
        std::optional<QList<PanelDefinition>> panels{};
        std::optional<QString> selectedPanelId{};
        std::optional<bool> isEditing{};
        std::optional<QList<PanelButton>> workingButtons{};
        std::optional<QStringList> selection{};
        std::optional<QList<QList<PanelButton>>> undoStack{};
        std::optional<QList<QList<PanelButton>>> redoStack{};
        std::optional<bool> isLoading{};
        std::optional<QList<PanelButton>> clipboard{};
        Clearable<QString> lastEditedButtonID{};
        std::optional<bool> loadFailed{};
        Clearable<QString> emergencyBackupPath{};
        Clearable<QString> placingButtonId{};
        std::optional<QList<QuickEditUndoEntry>> quickEditUndoStack{};
        Clearable<QString> saveFailure{};
        std::optional<int> failedSaves{};
        Clearable<QString> backupFailure{};
        std::optional<int> failedBackups{};
    };
    PanelsState copyWith(const Changes& changes) const;

    // The first panel whose id is selectedPanelId. Panels compare by id, title and accent alone,
    // so a view that needs the buttons selects displayButtons, not this.
    std::optional<PanelDefinition> selectedPanel() const;
    // What the canvas shows: the working copy while editing, else the selected panel's buttons.
    QList<PanelButton> displayButtons() const;
    bool canUndo() const { return !undoStack.isEmpty(); }
    bool canRedo() const { return !redoStack.isEmpty(); }
    bool canQuickUndo() const { return isEditing ? !undoStack.isEmpty() : !quickEditUndoStack.isEmpty(); }
    // The button being placed with the pointer, only outside edit mode and while it is shown.
    std::optional<QString> activePlacingButtonId() const;
};

} // namespace qb
