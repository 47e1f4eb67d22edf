/*
 * Turns colour texts into QColor values and measures a colour's brightness. Both parsers prepare
 * their text in their own way and pass the bare digits to one checker, which accepts only six or
 * eight uppercase hex digits.
 */
#include "models/color_string.h"

#include <cmath>

namespace qb {

namespace {

// Six digits are an opaque colour, eight carry the alpha first; anything else is none.
std::optional<QColor> colorFromDigits(const QString& digits)
{
    if (digits.size() != 6 && digits.size() != 8) {
        return std::nullopt;
    }
    for (const QChar c : digits) {
        // Only digits and uppercase A to F pass, so both callers upper-case the text first.
        const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                         (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!hex) {
            return std::nullopt;
        }
    }
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (!ok) {
        return std::nullopt;
    }
    // Six digits get full alpha: "00FF00" is 0x0000FF00, OR-ed to 0xFF00FF00, opaque green. With
    // eight digits the first two are the alpha.
    const QRgb argb = digits.size() == 6 ? (0xFF000000u | value) : value;
    return QColor::fromRgba(argb);
}

} // namespace

std::optional<QColor> parseColorString(const QString& text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    QString digits = text.trimmed().toUpper();
    if (digits.startsWith(QLatin1Char('#'))) {
        digits.remove(0, 1);
    }
    return colorFromDigits(digits);
}

std::optional<QColor> parseTemplateColorString(const QString& text)
{
    QString digits = text.toUpper();
    digits.remove(QLatin1Char('#'));
    return colorFromDigits(digits);
}

double relativeLuminance(const QColor& color)
{
    const auto linear = [](int component) {
        const double c = component / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.red()) + 0.7152 * linear(color.green()) + 0.0722 * linear(color.blue());
}

} // namespace qb
