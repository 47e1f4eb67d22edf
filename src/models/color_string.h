#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace qb {

// Reads "#RRGGBB" or "#AARRGGBB" (the "#" optional, any letter case, surrounding white space
// ignored). Anything else is no colour, never an error.
std::optional<QColor> parseColorString(const QString& text);

// WCAG 2.0 relative luminance of an sRGB colour; alpha is ignored.
double relativeLuminance(const QColor& color);

} // namespace qb
