/*
 * Maps each QuickActionType to its stored name, its localized label, the text it inserts and its
 * picker group. The kinds() table is indexed by the enum's numeric value, so name and label
 * lookups depend on its rows staying in enumeration order. fromJson scans the same table by name.
 * output formats dates and times either from a given moment or from the program clock.
 * QuickActionGroupX::kinds cuts the enumeration into runs of adjacent values.
 */
#include "models/quick_action_type.h"

#include "l10n/generated/app_localizations.h"
#include "utils/clock.h"
#include "utils/date_format.h"

namespace qb {

namespace {

// One row of the table. label points to an AppLocalizations member function, so the text comes in
// the language of whichever messages object is passed.
struct KindInfo
{
    QuickActionType kind;
    const char* name;
    QString (AppLocalizations::*label)() const;
};

// One row per kind, in the enumeration's order.
const std::array<KindInfo, kQuickActionTypeCount>& kinds()
{
    using A = AppLocalizations;
    using Q = QuickActionType;
    // A static local, built once on the first call. The row at index i must hold the kind whose
    // value is i, because info() indexes by value and never checks row.kind.
    static const std::array<KindInfo, kQuickActionTypeCount> table = {{
        {Q::date, "date", &A::qaLabelDate},
        {Q::dateShort, "dateShort", &A::qaLabelDateShort},
        {Q::dateLong, "dateLong", &A::qaLabelDateLong},
        {Q::time, "time", &A::qaLabelTime},
        {Q::time24h, "time24h", &A::qaLabelTime24h},
        {Q::day, "day", &A::qaLabelDay},
        {Q::month, "month", &A::qaLabelMonth},
        {Q::year, "year", &A::qaLabelYear},
        {Q::dateTime, "dateTime", &A::qaLabelDateTime},
        {Q::newLine, "newLine", &A::qaLabelNewLine},
        {Q::tab, "tab", &A::qaLabelTab},
        {Q::space, "space", &A::qaLabelSpace},
        {Q::comma, "comma", &A::qaLabelComma},
        {Q::fullStop, "fullStop", &A::qaLabelFullStop},
        {Q::colon, "colon", &A::qaLabelColon},
        {Q::semicolon, "semicolon", &A::qaLabelSemicolon},
        {Q::dash, "dash", &A::qaLabelDash},
        {Q::openBracket, "openBracket", &A::qaLabelOpenBracket},
        {Q::closeBracket, "closeBracket", &A::qaLabelCloseBracket},
        {Q::forwardSlash, "forwardSlash", &A::qaLabelForwardSlash},
        {Q::plus, "plus", &A::qaLabelPlus},
        {Q::equals, "equals", &A::qaLabelEquals},
        {Q::hash, "hash", &A::qaLabelHash},
        {Q::at, "at", &A::qaLabelAt},
        {Q::left, "left", &A::qaLabelLeft},
        {Q::right, "right", &A::qaLabelRight},
        {Q::bilateral, "bilateral", &A::qaLabelBilateral},
        {Q::separator, "separator", &A::qaLabelSeparator},
        {Q::doubleSeparator, "doubleSeparator", &A::qaLabelDoubleSeparator},
        {Q::bullet, "bullet", &A::qaLabelBullet},
        {Q::numberDot, "numberDot", &A::qaLabelNumberDot},
        {Q::undo, "undo", &A::qaLabelUndo},
        {Q::custom1, "custom1", &A::qaLabelCustom1},
        {Q::custom2, "custom2", &A::qaLabelCustom2},
        {Q::custom3, "custom3", &A::qaLabelCustom3},
        {Q::none, "none", &A::qaLabelEmpty},
    }};
    return table;
}

const KindInfo& info(QuickActionType kind)
{
    // at() throws std::out_of_range for a value outside 0 to kQuickActionTypeCount - 1, such as an
    // integer 36 cast to the enum.
    return kinds().at(static_cast<std::size_t>(kind));
}

} // namespace

QString QuickActionTypeX::output(QuickActionType kind, const QDateTime& now)
{
    using Q = QuickActionType;
    // formatSkeleton patterns leave field order and separators to the formatter's locale. format
    // patterns give exactly that layout: "HH:mm" at nine minutes past eight in the evening gives
    // "20:09".
    switch (kind) {
    case Q::date:
        return dates::formatSkeleton(now, QStringLiteral("yMMMd"));
    case Q::dateShort:
        return dates::format(now, QStringLiteral("dd/MM/yyyy"));
    case Q::dateLong:
        return dates::formatSkeleton(now, QStringLiteral("yMMMMd"));
    case Q::time:
        return dates::formatSkeleton(now, QStringLiteral("jm"));
    case Q::time24h:
        return dates::format(now, QStringLiteral("HH:mm"));
    case Q::day:
        return dates::format(now, QStringLiteral("dd"));
    case Q::month:
        return dates::format(now, QStringLiteral("MMMM"));
    case Q::year:
        return dates::format(now, QStringLiteral("yyyy"));
    case Q::dateTime:
        // Always equals date's output, one space, then time's output, all at the same moment.
        return dates::formatSkeleton(now, QStringLiteral("yMMMd")) + QLatin1Char(' ') +
               dates::formatSkeleton(now, QStringLiteral("jm"));
    case Q::newLine:
        return QStringLiteral("\n");
    case Q::tab:
        return QStringLiteral("\t");
    case Q::space:
        return QStringLiteral(" ");
    case Q::comma:
        return QStringLiteral(", ");
    case Q::fullStop:
        return QStringLiteral(". ");
    case Q::colon:
        return QStringLiteral(": ");
    case Q::semicolon:
        return QStringLiteral("; ");
    case Q::dash:
        return QStringLiteral(" \u2014 ");
    case Q::openBracket:
        return QStringLiteral("(");
    case Q::closeBracket:
        return QStringLiteral(") ");
    case Q::forwardSlash:
        return QStringLiteral("/");
    case Q::plus:
        return QStringLiteral(" + ");
    case Q::equals:
        return QStringLiteral(" = ");
    case Q::hash:
        return QStringLiteral("#");
    case Q::at:
        return QStringLiteral("@");
    case Q::left:
        return QStringLiteral("Left ");
    case Q::right:
        return QStringLiteral("Right ");
    case Q::bilateral:
        return QStringLiteral("Bilateral ");
    case Q::separator:
        return QStringLiteral("\n---\n");
    case Q::doubleSeparator:
        return QStringLiteral("\n===\n");
    case Q::bullet:
        return QStringLiteral("\n\u2022 ");
    case Q::numberDot:
        return QStringLiteral("\n1. ");
    // These kinds insert no text of their own and fall through to the empty string below.
    case Q::undo:
    case Q::custom1:
    case Q::custom2:
    case Q::custom3:
    case Q::none:
        break;
    }
    // Also reached for a value outside the enumeration.
    return {};
}

// The clock is read once, so both parts of dateTime come from one moment.
QString QuickActionTypeX::output(QuickActionType kind)
{
    return output(kind, Clock::current().now());
}

QString QuickActionTypeX::label(QuickActionType kind, const AppLocalizations& messages)
{
    // Calls the row's member-function pointer on messages.
    return (messages.*info(kind).label)();
}

QString QuickActionTypeX::name(QuickActionType kind)
{
    // The names are the table's Latin-1 literals, the same strings fromJson matches.
    return QString::fromLatin1(info(kind).name);
}

QuickActionType QuickActionTypeX::fromJson(const QString& name)
{
    // A linear scan of the table. Any name that matches no row gives none, the same result as the
    // stored name "none".
    for (const KindInfo& k : kinds()) {
        if (name == QLatin1String(k.name)) {
            return k.kind;
        }
    }
    return QuickActionType::none;
}

bool QuickActionTypeX::isCustom(QuickActionType kind)
{
    return kind == QuickActionType::custom1 || kind == QuickActionType::custom2 ||
           kind == QuickActionType::custom3;
}

QString QuickActionGroupX::label(QuickActionGroup group, const AppLocalizations& messages)
{
    switch (group) {
    case QuickActionGroup::dateTime:
        return messages.qaGroupDateTime();
    case QuickActionGroup::textFormatting:
        return messages.qaGroupTextFormatting();
    case QuickActionGroup::clinical:
        return messages.qaGroupClinical();
    case QuickActionGroup::special:
        return messages.qaGroupSpecial();
    case QuickActionGroup::custom:
        return messages.customTextLabel();
    case QuickActionGroup::empty:
        return messages.actionClear();
    }
    // Reached only for a value outside the enumeration.
    return {};
}

QList<QuickActionType> QuickActionGroupX::kinds(QuickActionGroup group)
{
    using Q = QuickActionType;
    // Each group is a run of the enumeration.
    const auto run = [](Q first, Q last) {
        // Inclusive at both ends, by integer value: run(date, dateTime) gives values 0 to 8, which
        // is nine kinds.
        QList<Q> list;
        for (int k = static_cast<int>(first); k <= static_cast<int>(last); ++k) {
            list.append(static_cast<Q>(k));
        }
        return list;
    };
    switch (group) {
    case QuickActionGroup::dateTime:
        // Together the cases cover every kind exactly once: 0–8, 9–23, 24–30, undo at 31, 32–34
        // and none at 35. Inserting a kind inside a run changes that group.
        return run(Q::date, Q::dateTime);
    case QuickActionGroup::textFormatting:
        return run(Q::newLine, Q::at);
    case QuickActionGroup::clinical:
        return run(Q::left, Q::numberDot);
    case QuickActionGroup::special:
        return {Q::undo};
    case QuickActionGroup::custom:
        return run(Q::custom1, Q::custom3);
    case QuickActionGroup::empty:
        return {Q::none};
    }
    return {};
}

} // namespace qb
