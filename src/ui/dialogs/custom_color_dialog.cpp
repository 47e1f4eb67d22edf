/*
 * Shows a colour picker starting at a given colour through showInFront, window-modal over parent,
 * and turns its result into an optional.
 */
#include "ui/dialogs/custom_color_dialog.h"

#include "ui/dialogs/dialog_in_front.h"

namespace qb {

CustomColorDialog::CustomColorDialog(const QColor& start, QWidget* parent) : ColorPickerDialog(start, parent)
{
    // Deleted by the one who showed it, once the focus is back.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

QFuture<std::optional<QColor>> CustomColorDialog::pick(WindowModeManager& windowModes, QWidget* parent,
                                                       const QColor& start)
{
    return showInFront(
        windowModes, parent, DialogShow::windowModal,
        [start](QWidget* window) { return new CustomColorDialog(start, window); },
        [](CustomColorDialog& dialog, int result) {
            // The picked colour on Accepted; any other result gives nullopt.
            return result == QDialog::Accepted ? std::optional<QColor>(dialog.picked()) : std::nullopt;
        });
}

} // namespace qb
