#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>

namespace qb {

class AppLocalizations;

// What a slot of the quick-actions bar inserts. The order is the picker's and the name lookup's;
// each kind is stored by its name.
enum class QuickActionType
{
    date,
    dateShort,
    dateLong,
    time,
    time24h,
    day,
    month,
    year,
    dateTime,
    newLine,
    tab,
    space,
    comma,
    fullStop,
    colon,
    semicolon,
    dash,
    openBracket,
    closeBracket,
    forwardSlash,
    plus,
    equals,
    hash,
    at,
    left,
    right,
    bilateral,
    separator,
    doubleSeparator,
    bullet,
    numberDot,
    undo,
    custom1,
    custom2,
    custom3,
    none,
};

inline constexpr int kQuickActionTypeCount = static_cast<int>(QuickActionType::none) + 1;

// The groups in which the picker offers the kinds, in the picker's order.
enum class QuickActionGroup
{
    dateTime,
    textFormatting,
    clinical,
    special,
    custom,
    empty,
};

inline constexpr std::array<QuickActionGroup, 6> kQuickActionGroups = {
    QuickActionGroup::dateTime, QuickActionGroup::textFormatting, QuickActionGroup::clinical,
    QuickActionGroup::special,  QuickActionGroup::custom,         QuickActionGroup::empty,
};

struct QuickActionTypeX
{
    // The text the kind inserts at that moment: dates and times in US English whatever the
    // interface language. Undo, the custom kinds and none give "" (the bar handles them).
    static QString output(QuickActionType kind, const QDateTime& now);
    // The same at the current clock's time.
    static QString output(QuickActionType kind);
    static QString label(QuickActionType kind, const AppLocalizations& messages);
    static QString name(QuickActionType kind);
    // The kind of that exact name (letter case counts), else none.
    static QuickActionType fromJson(const QString& name);
    static bool isCustom(QuickActionType kind);
};

struct QuickActionGroupX
{
    static QString label(QuickActionGroup group, const AppLocalizations& messages);
    // The group's kinds in the order the picker lists them.
    static QList<QuickActionType> kinds(QuickActionGroup group);
};

} // namespace qb
