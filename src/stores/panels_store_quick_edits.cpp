// Quick edits from the canvas menu, the button views and the edit-button dialog, in and outside
// edit mode, and placing a new or copied button with the pointer.

#include "stores/panels_store.h"

#include "models/canvas_geometry.h"
#include "services/backup_manager.h"
#include "utils/async.h"
#include "utils/uuid.h"

#include <QLineF>

#include <algorithm>
#include <limits>
#include <utility>

namespace qb {

namespace {

// A drag shorter than this was a click, not a move.
constexpr double kMinPlacingDrag = 5;

// Tests a as if its top were at ay instead of its own y, so nudgeClear can try candidate rows
// without building a copy; the x positions and sizes are taken from a and b as they are.
bool overlaps(const PanelButton& a, double ay, const PanelButton& b)
{
    // Rectangles that only touch do not overlap.
    return a.x() < b.x() + b.width() && b.x() < a.x() + a.width() && ay < b.y() + b.height() &&
           b.y() < ay + a.height();
}

QStringList idsOf(const QList<PanelButton>& buttons)
{
    QStringList ids;
    for (const PanelButton& button : buttons) {
        ids.append(button.id());
    }
    return ids;
}

// Takes the list by value and returns it with each button whose id is in ids replaced by change's
// result. Order and other buttons are kept, and ids not found are ignored.
QList<PanelButton> changedWhere(QList<PanelButton> buttons, const QSet<QString>& ids,
                                const std::function<PanelButton(const PanelButton&)>& change)
{
    for (PanelButton& button : buttons) {
        if (ids.contains(button.id())) {
            button = change(button);
        }
    }
    return buttons;
}

} // namespace

// Moves the button straight down one grid step at a time until it overlaps none of the others or
// another step would put its bottom past the canvas height; in that case it stays at the last row
// tried, which may still overlap. The button's own id is skipped, so others may include it. The x
// position never changes, and an unmoved button is returned as given.
PanelButton PanelsStore::nudgeClear(const PanelButton& button, const QList<PanelButton>& others)
{
    const auto blocked = [&](double y) {
        return std::any_of(others.begin(), others.end(), [&](const PanelButton& other) {
            return other.id() != button.id() && overlaps(button, y, other);
        });
    };
    double y = button.y();
    while (blocked(y) && y + CanvasGeometry::kGridStep + button.height() <= CanvasGeometry::kHeight) {
        y += CanvasGeometry::kGridStep;
    }
    return y == button.y() ? button : button.copyWith({.y = y});
}

// In edit mode the working copy is what the canvas shows; otherwise the stored buttons of the
// selected panel, or an empty list when no panel is selected.
QList<PanelButton> PanelsStore::liveButtons() const
{
    if (state().isEditing) {
        return state().workingButtons;
    }
    const std::optional<PanelDefinition> panel = state().selectedPanel();
    return panel ? panel->buttons() : QList<PanelButton>();
}

// In edit mode the change goes to the working copy, through the edit-mode undo history, and is not
// saved here; selection is replaced only when given. Outside edit mode the selected panel's
// buttons are changed and saved at once, with the old list pushed on the quick-edit undo stack. On
// this path selection and lastEditedButtonID are ignored, and nothing happens without a selected
// panel.
void PanelsStore::applyQuickEdit(const std::function<QList<PanelButton>(QList<PanelButton>)>& change,
                                 const std::optional<QStringList>& selection,
                                 const Clearable<QString>& lastEditedButtonID)
{
    if (state().isEditing) {
        recordUndo();
        PanelsState next = state();
        next.workingButtons = change(next.workingButtons);
        if (selection) {
            next.selection = *selection;
        }
        next.lastEditedButtonID = lastEditedButtonID.applyTo(next.lastEditedButtonID);
        setState(std::move(next));
        return;
    }
    const std::optional<PanelDefinition> panel = state().selectedPanel();
    if (!panel) {
        return;
    }
    PanelsState next = state();
    next.quickEditUndoStack.append({panel->buttons(), panel->id()});
    // Trimming from the front drops the oldest entries, so the newest undoLimit states survive.
    while (next.quickEditUndoStack.size() > PanelsState::undoLimit) {
        next.quickEditUndoStack.removeFirst();
    }
    for (PanelDefinition& p : next.panels) {
        if (p.id() == panel->id()) {
            p = p.copyWith({.buttons = change(p.buttons())});
            break;
        }
    }
    setState(std::move(next));
    persistPanels();
}

// In edit mode, right-clicking a selected button targets the whole selection, while any other
// button first becomes the only selected one. Outside edit mode only that button is targeted and
// the selection is left alone.
QSet<QString> PanelsStore::menuTargets(const QString& buttonId)
{
    if (state().isEditing) {
        if (state().selection.contains(buttonId)) {
            return QSet<QString>(state().selection.begin(), state().selection.end());
        }
        setState(state().copyWith({.selection = QStringList{buttonId}}));
    }
    return {buttonId};
}

// Deleted ids leave the selection, and the last-edited id is cleared only when it was deleted;
// otherwise a default Clearable is passed on. Placing ends afterwards if the button being placed
// was removed, so placing never points at a missing button.
void PanelsStore::quickDelete(const QSet<QString>& ids)
{
    QStringList selection = state().selection;
    selection.removeIf([&](const QString& id) { return ids.contains(id); });
    const std::optional<QString>& lastEdited = state().lastEditedButtonID;
    const Clearable<QString> nextLastEdited =
        lastEdited && ids.contains(*lastEdited) ? Clearable<QString>(std::nullopt) : Clearable<QString>();
    applyQuickEdit(
        [ids](QList<PanelButton> buttons) {
            buttons.removeIf([&](const PanelButton& button) { return ids.contains(button.id()); });
            return buttons;
        },
        selection, nextLastEdited);
    if (state().placingButtonId && ids.contains(*state().placingButtonId)) {
        endPlacing();
    }
}

// Buttons are copied in canvas order. When none match, the previous clipboard stays and 0 is
// returned.
int PanelsStore::copyButtonsToClipboard(const QSet<QString>& ids)
{
    QList<PanelButton> copied;
    for (const PanelButton& button : liveButtons()) {
        if (ids.contains(button.id())) {
            copied.append(button);
        }
    }
    if (!copied.isEmpty()) {
        setState(state().copyWith({.clipboard = copied}));
    }
    return static_cast<int>(copied.size());
}

// Each copy gets a new id and is offset one grid step right and down, passed through
// CanvasGeometry::placed with its size. The result is the list of new ids, or empty when no id
// matched.
QStringList PanelsStore::quickDuplicate(const QSet<QString>& ids)
{
    QList<PanelButton> copies;
    for (const PanelButton& b : liveButtons()) {
        if (ids.contains(b.id())) {
            const QPointF to = CanvasGeometry::placed(
                QPointF(b.x() + CanvasGeometry::kGridStep, b.y() + CanvasGeometry::kGridStep),
                QSizeF(b.width(), b.height()));
            copies.append(b.copyWith({.id = newUuid(), .x = to.x(), .y = to.y()}));
        }
    }
    if (copies.isEmpty()) {
        return {};
    }
    return finishAdding(copies);
}

// Editing is read before applyQuickEdit so the selection rule matches the path it takes. In edit
// mode the added buttons become the selection; outside it a single added button enters placing
// mode so the pointer can move it, while several do not.
QStringList PanelsStore::finishAdding(const QList<PanelButton>& added)
{
    QStringList newIds = idsOf(added);
    const bool editing = state().isEditing;
    applyQuickEdit(
        [added](QList<PanelButton> buttons) {
            buttons.append(added);
            return buttons;
        },
        editing ? std::optional<QStringList>(newIds) : std::nullopt);
    if (!editing && added.size() == 1) {
        beginPlacing(newIds.first());
    }
    return newIds;
}

// The new size is fed to clampX and clampY together with the old position, and buttonId becomes
// the last-edited button; the selection is not changed.
void PanelsStore::quickResize(const QSet<QString>& ids, const QSizeF& size, const QString& buttonId)
{
    applyQuickEdit(
        [ids, size](QList<PanelButton> buttons) {
            return changedWhere(std::move(buttons), ids, [&](const PanelButton& b) {
                return b.copyWith({.x = CanvasGeometry::clampX(b.x(), size.width()),
                                   .y = CanvasGeometry::clampY(b.y(), size.height()),
                                   .width = size.width(),
                                   .height = size.height()});
            });
        },
        std::nullopt, buttonId);
}

void PanelsStore::quickSetColor(const QSet<QString>& ids, const QString& colorHex)
{
    applyQuickEdit([ids, colorHex](QList<PanelButton> buttons) {
        return changedWhere(std::move(buttons), ids,
                            [&](const PanelButton& b) { return b.copyWith({.colorHex = colorHex}); });
    });
}

// The new button is placed at the point at the default size, then pushed down clear of the live
// buttons before being added. It is selected and made last-edited, but unlike finishAdding it
// never starts placing.
QString PanelsStore::quickAddButtonAt(const QPointF& point)
{
    const QPointF at = CanvasGeometry::placed(point, QSizeF(kNewButtonWidth, kNewButtonHeight));
    const PanelButton placed(std::nullopt, QStringLiteral("New Button"), QStringLiteral(""), at.x(), at.y(),
                             kNewButtonWidth, kNewButtonHeight);
    const PanelButton added = nudgeClear(placed, liveButtons());
    QString id = added.id();
    applyQuickEdit(
        [added](QList<PanelButton> buttons) {
            buttons.append(added);
            return buttons;
        },
        QStringList{id}, id);
    return id;
}

// The clipboard is moved as one block: its bounding box is placed at the point and every copy
// keeps its offset within it. Example: copies at (10,20) and (60,20), both 40×20, give a 90×20
// box; if placed returns (100,50), they land at (100,50) and (150,50). Only a single pasted button
// is nudged clear of the others.
QStringList PanelsStore::pasteButtonsAt(const QPointF& point)
{
    const QList<PanelButton> clipboard = state().clipboard;
    if (clipboard.isEmpty()) {
        return {};
    }
    // Infinite starting values let the first button set all four bounds.
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxRight = -std::numeric_limits<double>::infinity();
    double maxBottom = -std::numeric_limits<double>::infinity();
    for (const PanelButton& b : clipboard) {
        minX = std::min(minX, b.x());
        minY = std::min(minY, b.y());
        maxRight = std::max(maxRight, b.x() + b.width());
        maxBottom = std::max(maxBottom, b.y() + b.height());
    }
    const QPointF target = CanvasGeometry::placed(point, QSizeF(maxRight - minX, maxBottom - minY));
    QList<PanelButton> copies;
    for (const PanelButton& b : clipboard) {
        copies.append(
            b.copyWith({.id = newUuid(), .x = b.x() - minX + target.x(), .y = b.y() - minY + target.y()}));
    }
    if (copies.size() == 1) {
        copies.first() = nudgeClear(copies.first(), liveButtons());
    }
    return finishAdding(copies);
}

// Placing is only for the normal view; in edit mode buttons are moved by the editor.
void PanelsStore::beginPlacing(const QString& buttonId)
{
    if (state().isEditing) {
        return;
    }
    setState(state().copyWith({.placingButtonId = buttonId}));
}

void PanelsStore::endPlacing()
{
    if (state().placingButtonId) {
        setState(state().copyWith({.placingButtonId = std::nullopt}));
    }
}

// An unknown id or a move shorter than kMinPlacingDrag from the current top-left is treated as a
// click. Example: from (100,100) to (103,103) is about 4.24, so nothing moves. Otherwise the
// button is placed, nudged clear of the rest and written back; placing mode is left as it is.
void PanelsStore::finishPlacingDrag(const QString& buttonId, const QPointF& topLeft)
{
    const QList<PanelButton> live = liveButtons();
    const auto found =
        std::find_if(live.begin(), live.end(), [&](const PanelButton& b) { return b.id() == buttonId; });
    if (found == live.end() || QLineF(QPointF(found->x(), found->y()), topLeft).length() < kMinPlacingDrag) {
        return;
    }
    const QPointF to = CanvasGeometry::placed(topLeft, QSizeF(found->width(), found->height()));
    const PanelButton moved = nudgeClear(found->copyWith({.x = to.x(), .y = to.y()}), live);
    applyQuickEdit([moved](QList<PanelButton> buttons) {
        for (PanelButton& b : buttons) {
            if (b.id() == moved.id()) {
                b = moved;
            }
        }
        return buttons;
    });
}

// Outside edit mode the newest entry is restored to the panel it came from, even if another panel
// is selected now. An entry whose panel is gone is dropped without saving. Placing ends when the
// restored buttons on the selected panel no longer include the button being placed.
void PanelsStore::quickUndo()
{
    if (state().isEditing) {
        undo();
        return;
    }
    if (state().quickEditUndoStack.isEmpty()) {
        return;
    }
    PanelsState next = state();
    const QuickEditUndoEntry entry = next.quickEditUndoStack.takeLast();
    const auto panel = std::find_if(next.panels.begin(), next.panels.end(),
                                    [&](const PanelDefinition& p) { return p.id() == entry.panelId; });
    if (panel == next.panels.end()) {
        setState(std::move(next));
        return;
    }
    *panel = panel->copyWith({.buttons = entry.buttons});
    if (next.placingButtonId && next.selectedPanelId == entry.panelId &&
        std::none_of(entry.buttons.begin(), entry.buttons.end(),
                     [&](const PanelButton& b) { return b.id() == *next.placingButtonId; })) {
        next.placingButtonId.reset();
    }
    setState(std::move(next));
    persistPanels();
}

// Does nothing when the button is not on the canvas. Outside edit mode a backup of the selected
// panel is taken before the change, and its outcome is recorded. The button then gets the new
// label, output and image path and becomes selected and last-edited.
void PanelsStore::updateButtonContent(const QString& buttonId, const QString& label,
                                      const Clearable<QString>& output, const Clearable<QString>& imagePath)
{
    const QList<PanelButton> live = liveButtons();
    if (std::none_of(live.begin(), live.end(), [&](const PanelButton& b) { return b.id() == buttonId; })) {
        return;
    }
    const std::optional<PanelDefinition> panel = state().selectedPanel();
    if (!state().isEditing && panel) {
        // A history copy of the panel as it was before the dialog's change.
        recordBackupOutcome(m_services.backups->backupPanel(*panel, settings().customBackupFolder));
    }
    applyQuickEdit(
        [&](QList<PanelButton> buttons) {
            return changedWhere(std::move(buttons), {buttonId}, [&](const PanelButton& b) {
                return b.copyWith({.label = label, .output = output, .imagePath = imagePath});
            });
        },
        QStringList{buttonId}, buttonId);
}

} // namespace qb
