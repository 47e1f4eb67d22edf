/*
 * Derives new panel-store states and the views the canvas reads from them. copyWith starts from a
 * full copy and overwrites only the fields set in Changes. The Clearable fields go through
 * applyTo, so they can be cleared as well as set. selectedPanel, displayButtons and
 * activePlacingButtonId build on one another. The placing button is looked up among the displayed
 * buttons, which come from the selected panel outside edit mode.
 */
#include "stores/panels_state.h"

#include <algorithm>

namespace qb {

PanelsState PanelsState::copyWith(const Changes& c) const
{
    PanelsState next = *this;
    if (c.panels) {
        next.panels = *c.panels;
    }
    if (c.selectedPanelId) {
        // Assigned only when set, so copyWith can change the selected id but never clear it.
        next.selectedPanelId = c.selectedPanelId;
    }
    if (c.isEditing) {
        next.isEditing = *c.isEditing;
    }
    if (c.workingButtons) {
        next.workingButtons = *c.workingButtons;
    }
    if (c.selection) {
        next.selection = *c.selection;
    }
    if (c.undoStack) {
        next.undoStack = *c.undoStack;
    }
    if (c.redoStack) {
        next.redoStack = *c.redoStack;
    }
    if (c.isLoading) {
        next.isLoading = *c.isLoading;
    }
    if (c.clipboard) {
        next.clipboard = *c.clipboard;
    }
    // applyTo lets an explicit none clear the value, which a plain optional field cannot do.
    next.lastEditedButtonID = c.lastEditedButtonID.applyTo(lastEditedButtonID);
    if (c.loadFailed) {
        next.loadFailed = *c.loadFailed;
    }
    next.emergencyBackupPath = c.emergencyBackupPath.applyTo(emergencyBackupPath);
    next.placingButtonId = c.placingButtonId.applyTo(placingButtonId);
    if (c.quickEditUndoStack) {
        next.quickEditUndoStack = *c.quickEditUndoStack;
    }
    next.saveFailure = c.saveFailure.applyTo(saveFailure);
    if (c.failedSaves) {
        next.failedSaves = *c.failedSaves;
    }
    next.backupFailure = c.backupFailure.applyTo(backupFailure);
    if (c.failedBackups) {
        next.failedBackups = *c.failedBackups;
    }
    return next;
}

std::optional<PanelDefinition> PanelsState::selectedPanel() const
{
    if (!selectedPanelId) {
        return std::nullopt;
    }
    // Linear search. With duplicate ids the first panel wins, and an id whose panel is gone gives
    // empty.
    const auto it = std::find_if(panels.begin(), panels.end(),
                                 [&](const PanelDefinition& p) { return p.id() == *selectedPanelId; });
    if (it == panels.end()) {
        return std::nullopt;
    }
    return *it;
}

QList<PanelButton> PanelsState::displayButtons() const
{
    if (isEditing) {
        // While editing, the working copy is shown even when no panel is selected.
        return workingButtons;
    }
    const auto panel = selectedPanel();
    return panel ? panel->buttons() : QList<PanelButton>();
}

std::optional<QString> PanelsState::activePlacingButtonId() const
{
    // isEditing is checked first, since displayButtons would otherwise return the working copy.
    if (!placingButtonId || isEditing) {
        return std::nullopt;
    }
    const QList<PanelButton> shown = displayButtons();
    const bool present = std::any_of(shown.begin(), shown.end(),
                                     [&](const PanelButton& b) { return b.id() == *placingButtonId; });
    // A placing id whose button is no longer shown reads as none, though the field itself keeps
    // it.
    return present ? placingButtonId : std::nullopt;
}

} // namespace qb
