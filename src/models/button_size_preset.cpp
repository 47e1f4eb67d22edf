/*
 * Maps each size preset to its label and its button size; height is always half the width, so
 * standard is 60 by 30.
 */
#include "models/button_size_preset.h"

namespace qb {

QString ButtonSizePreset::label(Value preset)
{
    switch (preset) {
    case small:
        return QStringLiteral("Small");
    case standard:
        return QStringLiteral("Standard");
    case large:
        return QStringLiteral("Large");
    }
    return {};
}

double ButtonSizePreset::width(Value preset)
{
    switch (preset) {
    case small:
        return 40;
    case standard:
        return 60;
    case large:
        return 80;
    }
    // Any value outside the enum falls back to the standard width.
    return 60;
}

double ButtonSizePreset::height(Value preset)
{
    return width(preset) / 2;
}

} // namespace qb
