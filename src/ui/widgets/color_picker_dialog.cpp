#include "ui/widgets/color_picker_dialog.h"

#include "l10n/generated/app_localizations.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qb {

ColorPickerDialog::ColorPickerDialog(const QColor& initial, QWidget* parent)
    : QDialog(parent), m_current(initial)
{
    const AppLocalizations& messages = AppLocalizations::of();
    setObjectName(QStringLiteral("colorPickerDialog"));
    setWindowTitle(messages.pickAColor());
    setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(this);
    m_picker = new QColorDialog(initial, this);
    m_picker->setOptions(QColorDialog::NoButtons | QColorDialog::ShowAlphaChannel |
                         QColorDialog::DontUseNativeDialog);
    m_picker->setWindowFlags(Qt::Widget);
    connect(m_picker, &QColorDialog::currentColorChanged, this, [this](const QColor& color) {
        if (color != m_current) {
            m_current = color;
            Q_EMIT colorChanged(color);
        }
    });
    // The picker is a dialog of its own: Escape in one of its fields would only hide it and leave
    // this one empty. It is Cancel.
    connect(m_picker, &QDialog::rejected, this, &QDialog::reject);
    column->addWidget(m_picker);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(messages.actionCancel(), this);
    cancel->setObjectName(QStringLiteral("colorCancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* select = new QPushButton(messages.actionSelect(), this);
    select->setObjectName(QStringLiteral("colorSelectButton"));
    select->setDefault(true);
    connect(select, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(select);
    column->addLayout(buttons);
}

void ColorPickerDialog::setCurrentColor(const QColor& color)
{
    m_picker->setCurrentColor(color);
}

QString ColorPickerDialog::colorString(const QColor& color)
{
    return color.name(QColor::HexRgb).toLower();
}

} // namespace qb
