// Edit mode of the panel store: the working copy, undo and redo, selection and the clipboard.

#include "stores/panels_store.h"

#include "models/quick_edit_choices.h"
#include "services/backup_manager.h"
#include "utils/async.h"
#include "utils/log.h"
#include "utils/uuid.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace qb {

namespace {

// Where addButton, and addButtonFromTemplate when given no position, put a new button's top-left
// corner.
constexpr double kNewX = 20;
constexpr double kNewY = 20;
// Duplicate moves the copy this far right and down from its original; paste puts the pasted
// group's top-left corner at this offset from the canvas origin.
constexpr double kCopyOffset = 10;
// Fill colour of a template button when the caller gives none.
const QString kTemplateColor = NamedButtonColor::colorString(NamedButtonColor::standard);

// Must run before workingButtons changes, since it stores the current copy as the state to return
// to. The oldest entries are dropped past undoLimit, and redo is emptied because a new edit starts
// a new line of history.
void pushUndo(PanelsState& state)
{
    state.undoStack.append(state.workingButtons);
    while (state.undoStack.size() > PanelsState::undoLimit) {
        state.undoStack.removeFirst();
    }
    state.redoStack.clear();
}

// Linear search giving the first button with this id, or -1 when none has it.
qsizetype indexOfButton(const QList<PanelButton>& buttons, const QString& id)
{
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        if (buttons[i].id() == id) {
            return i;
        }
    }
    return -1;
}

// The selected working buttons in working order.
QList<PanelButton> selectedButtons(const PanelsState& state)
{
    QList<PanelButton> result;
    for (const PanelButton& button : state.workingButtons) {
        if (state.selection.contains(button.id())) {
            result.append(button);
        }
    }
    return result;
}

// The undo step comes first, so one undo brings the removed buttons back. The selection is emptied
// because its ids no longer name working buttons.
void removeSelected(PanelsState& state)
{
    pushUndo(state);
    state.workingButtons.removeIf(
        [&](const PanelButton& button) { return state.selection.contains(button.id()); });
    state.selection.clear();
}

// The new button becomes the only selection and the last edited one, so a following size match
// takes it as the reference.
void appendSelectedAlone(PanelsState& state, const PanelButton& button)
{
    state.workingButtons.append(button);
    state.selection = QStringList{button.id()};
    state.lastEditedButtonID = button.id();
}

} // namespace

// Does nothing when already editing, when edit mode is not allowed, or when no panel is selected.
// The record of panels at edit start is reset so that history only covers this edit mode. The
// undo, redo and quick-edit undo stacks all start empty.
void PanelsStore::beginEditing()
{
    if (state().isEditing || !canEnterEditMode()) {
        return;
    }
    const std::optional<PanelDefinition> panel = state().selectedPanel();
    if (!panel) {
        return;
    }
    Q_EMIT m_editingSignals.editingBegan();
    m_panelsAtEditStart.clear();
    recordPanelAtEditStart(*panel);

    PanelsState next = state();
    next.isEditing = true;
    next.workingButtons = panel->buttons();
    next.selection.clear();
    next.undoStack.clear();
    next.redoStack.clear();
    next.quickEditUndoStack.clear();
    next.placingButtonId.reset();
    next.lastEditedButtonID.reset();
    setState(std::move(next));
}

// saveEdits must run before the working copy is cleared, or the edits would be lost. Only after
// the state is settled are listeners told and history copies written.
void PanelsStore::endEditing()
{
    if (!state().isEditing) {
        return;
    }
    saveEdits();

    PanelsState next = state();
    next.isEditing = false;
    next.workingButtons.clear();
    next.selection.clear();
    next.lastEditedButtonID.reset();
    setState(std::move(next));

    Q_EMIT m_editingSignals.editingEnded();

    // History keeps, for each panel changed in this edit mode, its version from before.
    const auto recorded = std::exchange(m_panelsAtEditStart, {});
    // Panels deleted during edit mode are skipped. Unchanged panels are found by comparing compact
    // JSON. Each failure is logged on its own, so one failed backup does not stop the others.
    const std::optional<QString> folder = settings().customBackupFolder;
    for (const auto& entry : recorded) {
        const auto& panelId = entry.first;
        const auto& before = entry.second;
        const auto current = std::find_if(state().panels.begin(), state().panels.end(),
                                          [&](const PanelDefinition& p) { return p.id() == panelId; });
        if (current == state().panels.end()) {
            continue;
        }
        try {
            if (json::dumpCompact(current->toJson()) == json::dumpCompact(before.toJson())) {
                continue;
            }
            recordBackupOutcome(m_services.backups->backupPanel(before, folder));
        } catch (...) {
            qbWarning(lcStores) << "Error backing up an edited panel: " << logText(std::current_exception());
        }
    }
}

// With no selected panel the working copy becomes empty. This gives no undo step and leaves the
// selection as it was.
void PanelsStore::refillWorkingButtons()
{
    const std::optional<PanelDefinition> panel = state().selectedPanel();
    PanelsState next = state();
    next.workingButtons = panel ? panel->buttons() : QList<PanelButton>();
    setState(std::move(next));
}

// Only the first version seen is kept: going from panel A to B and back to A still keeps A as it
// was when first shown.
void PanelsStore::recordPanelAtEditStart(const PanelDefinition& panel)
{
    const bool known = std::any_of(m_panelsAtEditStart.begin(), m_panelsAtEditStart.end(),
                                   [&](const auto& entry) { return entry.first == panel.id(); });
    if (!known) {
        // The record itself, which shares its data: writing out a large panel here would hold up
        // the switch to edit mode.
        m_panelsAtEditStart.append({panel.id(), panel});
    }
}

// Lets a caller mark one undo step before changes that record none, such as updateButton or a run
// of font-size changes.
void PanelsStore::recordUndo()
{
    PanelsState next = state();
    pushUndo(next);
    setState(std::move(next));
}

// The current working copy goes onto redo and the last snapshot becomes the working copy. For
// example, with undo [S0, S1] and working W, the result is working S1, undo [S0] and redo [W]. The
// last edited id is dropped because that button may not exist in the restored copy.
void PanelsStore::undo()
{
    if (state().undoStack.isEmpty()) {
        return;
    }
    PanelsState next = state();
    next.redoStack.append(std::exchange(next.workingButtons, next.undoStack.takeLast()));
    next.lastEditedButtonID.reset();
    setState(std::move(next));
}

void PanelsStore::redo()
{
    if (state().redoStack.isEmpty()) {
        return;
    }
    PanelsState next = state();
    next.undoStack.append(std::exchange(next.workingButtons, next.redoStack.takeLast()));
    next.lastEditedButtonID.reset();
    setState(std::move(next));
}

// Replaces the button in place and records no undo step; an unknown id changes nothing.
void PanelsStore::updateButton(const QString& buttonId, const PanelButton& button)
{
    if (!state().isEditing) {
        return;
    }
    const qsizetype index = indexOfButton(state().workingButtons, buttonId);
    if (index < 0) {
        return;
    }
    PanelsState next = state();
    next.workingButtons[index] = button;
    next.lastEditedButtonID = buttonId;
    setState(std::move(next));
}

void PanelsStore::addButton()
{
    if (!state().isEditing) {
        return;
    }
    PanelsState next = state();
    pushUndo(next);
    appendSelectedAlone(next, PanelButton(std::nullopt, QStringLiteral("New Button"), QStringLiteral(""),
                                          kNewX, kNewY, kNewButtonWidth, kNewButtonHeight));
    setState(std::move(next));
}

void PanelsStore::addButtonFromTemplate(const QString& label, const QString& output,
                                        const std::optional<QString>& colorHex,
                                        const std::optional<QString>& textColorHex, std::optional<double> x,
                                        std::optional<double> y, std::optional<double> width,
                                        std::optional<double> height)
{
    if (!state().isEditing) {
        return;
    }
    PanelsState next = state();
    pushUndo(next);
    appendSelectedAlone(next, PanelButton(std::nullopt, label, output, x.value_or(kNewX), y.value_or(kNewY),
                                          width.value_or(kNewButtonWidth), height.value_or(kNewButtonHeight),
                                          std::nullopt, colorHex.value_or(kTemplateColor), textColorHex));
    setState(std::move(next));
}

// Removes the button and its selection entry without pushing an undo step.
void PanelsStore::deleteButton(const QString& buttonId)
{
    if (!state().isEditing) {
        return;
    }
    PanelsState next = state();
    next.workingButtons.removeIf([&](const PanelButton& button) { return button.id() == buttonId; });
    next.selection.removeAll(buttonId);
    setState(std::move(next));
}

void PanelsStore::duplicateButton(const QString& buttonId)
{
    if (!state().isEditing) {
        return;
    }
    PanelsState next = state();
    // One undo step even when there is nothing to copy, so one undo per request.
    pushUndo(next);
    const qsizetype index = indexOfButton(next.workingButtons, buttonId);
    if (index >= 0) {
        const PanelButton& original = next.workingButtons[index];
        // The copy gets a fresh id and is offset by kCopyOffset: an original at (30, 40) gives a
        // copy at (40, 50), selected alone.
        appendSelectedAlone(
            next, original.copyWith(
                      {.id = newUuid(), .x = original.x() + kCopyOffset, .y = original.y() + kCopyOffset}));
    }
    setState(std::move(next));
}

void PanelsStore::selectButton(const QString& buttonId)
{
    if (!state().isEditing) {
        return;
    }
    setState(state().copyWith({.selection = QStringList{buttonId}}));
}

// Clearing the last edited id makes a size match fall back to the top-left selected button.
void PanelsStore::selectAll()
{
    if (!state().isEditing) {
        return;
    }
    QStringList ids;
    for (const PanelButton& button : state().workingButtons) {
        ids.append(button.id());
    }
    setState(state().copyWith({.selection = ids, .lastEditedButtonID = std::nullopt}));
}

// Has no edit-mode guard, so it also empties the selection outside edit mode.
void PanelsStore::clearSelection()
{
    setState(state().copyWith({.selection = QStringList(), .lastEditedButtonID = std::nullopt}));
}

void PanelsStore::selectButtonsInRect(const QRectF& rect)
{
    if (!state().isEditing) {
        return;
    }
    // Normalising lets a drag in any direction work: a drag from (100, 100) to (50, 50) covers the
    // same area as one from (50, 50) to (100, 100).
    const QRectF area = rect.normalized();
    QStringList ids;
    for (const PanelButton& b : state().workingButtons) {
        // Edges that only touch do not count.
        if (area.right() > b.x() && area.left() < b.x() + b.width() && area.bottom() > b.y() &&
            area.top() < b.y() + b.height()) {
            ids.append(b.id());
        }
    }
    // A drag that hits no button keeps the earlier selection.
    if (!ids.isEmpty()) {
        setState(state().copyWith({.selection = ids}));
    }
}

// Works outside edit mode too; the clipboard lives in the state and survives switching panels.
void PanelsStore::copySelectedButtons()
{
    if (state().selection.isEmpty()) {
        return;
    }
    setState(state().copyWith({.clipboard = selectedButtons(state())}));
}

void PanelsStore::cutSelectedButtons()
{
    if (state().selection.isEmpty() || !state().isEditing) {
        return;
    }
    PanelsState next = state();
    // The clipboard is filled before removeSelected, which empties the selection it is read from.
    next.clipboard = selectedButtons(next);
    removeSelected(next);
    setState(std::move(next));
}

void PanelsStore::deleteSelectedButtons()
{
    if (state().selection.isEmpty() || !state().isEditing) {
        return;
    }
    PanelsState next = state();
    removeSelected(next);
    setState(std::move(next));
}

void PanelsStore::pasteButtons()
{
    if (!state().isEditing || state().clipboard.isEmpty()) {
        return;
    }
    PanelsState next = state();
    pushUndo(next);
    // Offsets are measured from the group's smallest x and y. Clipboard buttons at (100, 200) and
    // (150, 260) give minX 100 and minY 200, so they are pasted at (10, 10) and (60, 70).
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    for (const PanelButton& button : next.clipboard) {
        minX = std::min(minX, button.x());
        minY = std::min(minY, button.y());
    }
    // The group's top-left corner lands at (10, 10), wherever it was copied from.
    QStringList pasted;
    for (const PanelButton& button : next.clipboard) {
        const PanelButton copy = button.copyWith(
            {.id = newUuid(), .x = button.x() - minX + kCopyOffset, .y = button.y() - minY + kCopyOffset});
        next.workingButtons.append(copy);
        pasted.append(copy.id());
    }
    // Only the pasted copies end up selected, each with a new id so it never clashes with the
    // originals.
    next.selection = pasted;
    setState(std::move(next));
}

void PanelsStore::selectPanel(QString panelId)
{
    // Choosing the panel already shown keeps the working copy, selection and undo history
    // untouched.
    if (state().selectedPanelId == panelId) {
        return;
    }
    if (state().isEditing) {
        // The old panel's working copy is written back before the switch. This happens even when
        // the id turns out to be unknown below.
        saveEdits();
    }
    const auto found = std::find_if(state().panels.begin(), state().panels.end(),
                                    [&](const PanelDefinition& p) { return p.id() == panelId; });
    if (found == state().panels.end()) {
        return;
    }
    // A copy, not a reference: setState below replaces the list it points into.
    const PanelDefinition panel = *found; // NOLINT(performance-unnecessary-copy-initialization)
    if (state().isEditing) {
        // The newly shown panel's version from before this edit mode is recorded, unless an
        // earlier visit recorded it already.
        recordPanelAtEditStart(panel);
    }
    PanelsState next = state();
    next.selectedPanelId = panel.id();
    next.workingButtons = panel.buttons();
    next.selection.clear();
    // Undo and redo are emptied because their snapshots belong to the previous panel's buttons.
    next.undoStack.clear();
    next.redoStack.clear();
    next.placingButtonId.reset();
    next.lastEditedButtonID.reset();
    setState(std::move(next));
}

} // namespace qb
