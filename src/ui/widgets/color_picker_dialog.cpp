/*
 * Wraps a ColorPicker in a fixed-size dialog with Cancel and Select. The picker's colorChanged
 * updates m_current and is passed on as the dialog's own colorChanged, so currentColor reads the
 * last colour the picker reported, or its starting colour. setCurrentColor goes through the picker
 * and so takes the same path as a pick.
 */
#include "ui/widgets/color_picker_dialog.h"

#include "l10n/generated/app_localizations.h"
#include "ui/widgets/color_picker.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qb {

// m_current is read from the picker in the initialiser list, which works because m_picker is
// declared before m_current in the header.
ColorPickerDialog::ColorPickerDialog(const QColor& initial, QWidget* parent)
    : QDialog(parent), m_picker(new ColorPicker(initial, this)), m_current(m_picker->color())
{
    const AppLocalizations& messages = AppLocalizations::of();
    setObjectName(QStringLiteral("colorPickerDialog"));
    setWindowTitle(messages.pickAColor());
    setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    // The dialog cannot be resized; its size follows the layout's size hint.
    column->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_picker, &ColorPicker::colorChanged, this, [this](const QColor& color) {
        m_current = color;
        Q_EMIT colorChanged(color);
    });
    column->addWidget(m_picker);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(messages.actionCancel(), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* select = new QPushButton(messages.actionSelect(), this);
    select->setObjectName(QStringLiteral("selectButton"));
    select->setDefault(true);
    connect(select, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(select);
    column->addLayout(buttons);
}

void ColorPickerDialog::setCurrentColor(const QColor& color)
{
    m_picker->setColor(color);
}

QString ColorPickerDialog::colorString(const QColor& color)
{
    return color.name(QColor::HexRgb).toLower();
}

} // namespace qb
