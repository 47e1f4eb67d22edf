/*
 * Turns the named button colours and sizes into fixed strings, QColor values and dimensions, and
 * formats any colour as upper-case hexadecimal.
 */
#include "models/quick_edit_choices.h"

#include "models/color_string.h"

namespace qb {

QString NamedButtonColor::colorString(Value color)
{
    switch (color) {
    case blue:
        return QStringLiteral("#3B82F6");
    case green:
        return QStringLiteral("#10B981");
    case teal:
        return QStringLiteral("#14B8A6");
    case orange:
        return QStringLiteral("#F59E0B");
    case red:
        return QStringLiteral("#EF4444");
    case pink:
        return QStringLiteral("#EC4899");
    case purple:
        return QStringLiteral("#8B5CF6");
    case gray:
        return QStringLiteral("#6B7280");
    }
    return {};
}

QColor NamedButtonColor::color(Value color)
{
    // Parsed from the same fixed string, so the string and the colour cannot disagree. Anything
    // parseColorString rejects gives a default-constructed QColor.
    return parseColorString(colorString(color)).value_or(QColor());
}

QSizeF QuickButtonSize::size(Value value)
{
    switch (value) {
    case small:
        return {40, 20};
    case medium:
        return {60, 20};
    case large:
        return {80, 20};
    }
    // A value outside the enum gets medium's size.
    return {60, 20};
}

QString upperCaseColorString(const QColor& color)
{
    // Each channel is padded to two digits. For example, red 10 gives "0a", which toUpper turns
    // into "0A".
    return QStringLiteral("#%1%2%3")
        .arg(color.red(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace qb
