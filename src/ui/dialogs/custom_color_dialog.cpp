#include "ui/dialogs/custom_color_dialog.h"

#include "l10n/generated/app_localizations.h"
#include "platform/window_mode_manager.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

namespace qb {

CustomColorDialog::CustomColorDialog(const QColor& start, QWidget* parent)
    : QDialog(parent), m_picked(QColor(start.rgb()))
{
    setObjectName(QStringLiteral("colorPickerDialog"));
    const AppLocalizations& l10n = AppLocalizations::of();
    setWindowTitle(l10n.pickAColor());
    auto* layout = new QVBoxLayout(this);

    // The picker is embedded as a widget; its own buttons give way to Cancel and Select.
    m_picker = new QColorDialog(m_picked, this);
    m_picker->setObjectName(QStringLiteral("colorPicker"));
    m_picker->setWindowFlags(Qt::Widget);
    m_picker->setOptions(QColorDialog::DontUseNativeDialog | QColorDialog::NoButtons);
    connect(m_picker, &QColorDialog::currentColorChanged, this,
            [this](const QColor& color) { m_picked = QColor(color.rgb()); });
    layout->addWidget(m_picker);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(l10n.actionCancel(), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    QPushButton* select = buttons->addButton(l10n.actionSelect(), QDialogButtonBox::AcceptRole);
    select->setObjectName(QStringLiteral("selectButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QFuture<std::optional<QColor>> CustomColorDialog::pick(QWidget* parent, const QColor& start)
{
    QPointer<QWidget> owner(parent);
    // The closed dialog lives until the focus has gone back, so that it still counts as ours.
    auto shown = std::make_shared<QPointer<CustomColorDialog>>();
    return WindowModeManager::instance()
        .withKeyboardFocus([owner, start, shown] {
            auto promise = std::make_shared<QPromise<std::optional<QColor>>>();
            promise->start();
            auto* dialog = new CustomColorDialog(start, owner ? owner->window() : nullptr);
            *shown = dialog;
            QObject::connect(dialog, &QDialog::finished, dialog, [dialog, promise](int result) {
                promise->addResult(result == QDialog::Accepted ? std::optional<QColor>(dialog->picked())
                                                               : std::nullopt);
                promise->finish();
            });
            dialog->open();
            dialog->raise();
            dialog->activateWindow();
            if (QWindow* window = dialog->windowHandle()) {
                window->setProperty(kNativeWindowProperty, QVariant::fromValue<qulonglong>(dialog->winId()));
            }
            return promise->future();
        })
        .then(uiContext(), [shown](QFuture<std::optional<QColor>> done) {
            if (*shown) {
                (*shown)->deleteLater();
            }
            return done.result();
        });
}

} // namespace qb
