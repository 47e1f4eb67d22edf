#pragma once

#include <QColor>
#include <QList>
#include <QSizeF>
#include <QString>

namespace qb {

// The colours the canvas menu offers by name. Each writes its colour string into the panel file
// exactly as given, upper-case digits included.
class NamedButtonColor
{
public:
    enum Value
    {
        blue,
        green,
        teal,
        orange,
        red,
        pink,
        purple,
        gray
    };

    // The colour of a button that brings none of its own (a new button from a template without
    // one, the welcome panel's), where the custom colour's picker starts without a button.
    static constexpr Value standard = blue;

    // In menu order.
    static QList<Value> all() { return {blue, green, teal, orange, red, pink, purple, gray}; }
    static QString colorString(Value color);
    // The string's colour, opaque.
    static QColor color(Value color);
};

// The sizes the canvas menu resizes buttons to.
class QuickButtonSize
{
public:
    enum Value
    {
        small,
        medium,
        large
    };

    // In menu order.
    static QList<Value> all() { return {small, medium, large}; }
    static QSizeF size(Value value);
};

// "#" and the colour's red, green and blue as six upper-case hexadecimal digits; the opacity is
// dropped.
QString upperCaseColorString(const QColor& color);

} // namespace qb
