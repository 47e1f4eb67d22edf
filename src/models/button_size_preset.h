#pragma once

#include <QList>
#include <QString>

namespace qb {

// Sizes offered when inserting template buttons.
class ButtonSizePreset
{
public:
    enum Value
    {
        small,
        standard,
        large
    };

    static QList<Value> all() { return {small, standard, large}; }
    static QString label(Value preset);
    static double width(Value preset);
    static double height(Value preset);
};

} // namespace qb
