#include "ui/dialogs/custom_color_dialog.h"

#include "l10n/generated/app_localizations.h"
#include "ui/dialogs/dialog_in_front.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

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
    // The picker is a dialog of its own: Escape in one of its fields would only hide it and leave
    // this one empty. It is Cancel.
    connect(m_picker, &QDialog::rejected, this, &QDialog::reject);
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
    return showInFront(
        parent, DialogShow::windowModal,
        [start](QWidget* window) { return new CustomColorDialog(start, window); },
        [](CustomColorDialog& dialog, int result) {
            return result == QDialog::Accepted ? std::optional<QColor>(dialog.picked()) : std::nullopt;
        });
}

} // namespace qb
