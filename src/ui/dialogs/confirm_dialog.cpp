/*
 * Builds and runs a modal confirmation dialog from a ConfirmRequest: a plain-text title, a
 * word-wrapped body, and a row with a flat cancel button and a filled go button coloured from the
 * theme. Cancel rejects and go accepts. exec() blocks in the dialog's own event loop, and only
 * Accepted gives true.
 */
#include "ui/dialogs/confirm_dialog.h"

#include "ui/theme/app_theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace qb {

bool askToConfirm(QWidget* parent, const ConfirmRequest& request)
{
    // Deleted through the pointer: the parent may go while the dialog runs its own event loop.
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    dialog->setWindowTitle(request.title);
    dialog->setModal(true);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);

    auto* title = new QLabel(request.title, dialog);
    // Plain text, so characters in the request that look like markup are shown as written.
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(QStringLiteral("confirmTitle"));
    title->setFont(pixelFont(18, QFont::DemiBold));
    column->addWidget(title);
    auto* body = new QLabel(request.body, dialog);
    body->setTextFormat(Qt::PlainText);
    body->setObjectName(QStringLiteral("confirmBody"));
    body->setWordWrap(true);
    body->setFont(pixelFont(14));
    body->setMinimumWidth(300);
    column->addWidget(body);

    auto* actions = new QHBoxLayout();
    actions->addStretch();
    auto* cancel = new QPushButton(request.cancelText, dialog);
    cancel->setObjectName(QStringLiteral("confirmCancel"));
    cancel->setFlat(true);
    cancel->setAutoDefault(false);
    auto* go = new QPushButton(request.goText, dialog);
    go->setObjectName(QStringLiteral("confirmGo"));
    go->setAutoDefault(false);
    // The button colours come from the theme roles at the time the dialog is built.
    go->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 18px;"
                       " padding: 8px 20px; font-weight: 600; }")
            .arg(themeCss(ColorRole::confirmAction), themeCss(ColorRole::confirmActionText)));
    actions->addWidget(cancel);
    actions->addWidget(go);
    column->addLayout(actions);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(go, &QPushButton::clicked, dialog, &QDialog::accept);

    // Reject, Escape or the window's close button all end as something other than Accepted and
    // give false.
    const bool yes = dialog->exec() == QDialog::Accepted;
    // If the parent destroyed the dialog during exec, the pointer reads null and deleting it does
    // nothing.
    delete dialog.data();
    return yes;
}

} // namespace qb
