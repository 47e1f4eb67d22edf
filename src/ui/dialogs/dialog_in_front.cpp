/*
 * Shows the dialog through open or show, raises and activates it, then stores its native window id
 * as a property on its window handle.
 */
#include "ui/dialogs/dialog_in_front.h"

#include <QWindow>

namespace qb::detail {

void bringDialogToFront(QDialog& dialog, DialogShow how)
{
    if (how == DialogShow::windowModal) {
        dialog.open();
    } else {
        dialog.QDialog::show();
    }
    dialog.raise();
    dialog.activateWindow();
    if (QWindow* window = dialog.windowHandle()) {
        window->setProperty(kNativeWindowProperty, QVariant::fromValue<qulonglong>(dialog.winId()));
    }
}

} // namespace qb::detail
