#pragma once

#include <QString>

#include <optional>

namespace qb {

// The number a text holds, spaces around it allowed, read in the C locale. Nothing for any other
// text, nor for NaN and infinity: no file can hold them, and no size or score is one.
std::optional<double> parseFiniteNumber(const QString& text);

// The shortest text that reads back to the same value; a whole number keeps ".0".
QString shortestNumberText(double value);

} // namespace qb
