#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace qb {

// Reads "#RRGGBB" or "#AARRGGBB" (the "#" optional, any letter case, surrounding white space
// ignored). Anything else is no colour, never an error.
std::optional<QColor> parseColorString(const QString& text);

// The colour of a template chip in the panel builder: every "#" is removed wherever it stands,
// and white space is not ignored; the rest is read as above ("##00FF00" is green, " #00FF00" none).
std::optional<QColor> parseTemplateColorString(const QString& text);

// WCAG 2.0 relative luminance of an sRGB colour; alpha is ignored.
double relativeLuminance(const QColor& color);

} // namespace qb
