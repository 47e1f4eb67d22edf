/*
 * Checks that qb::dates::format turns one fixed date-time into exact text in US English, for
 * explicit patterns and for skeletons such as "yMMMd" and "jm". Each test is a table of pattern
 * and expected output, looped through format. The second test keeps the narrow no-break space out
 * of 12-hour times. The third keeps whatever the user writes as it stands: quoted text, doubled
 * apostrophes and letters that name no field.
 */
#include "utils/date_format.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// 2026-02-06 14:30:05 local time (tests run with TZ=UTC).
QDateTime sample()
{
    // Hour 14 makes 12-hour and 24-hour output differ: "jm" gives 2:30 PM while "HH:mm" gives
    // 14:30.
    return QDateTime(QDate(2026, 2, 6), QTime(14, 30, 5));
}

struct Case
{
    const char* pattern;
    const char* expected;
};

} // namespace

TEST(DateFormat, PatternsAndSkeletonsInUsEnglish)
{
    const Case cases[] = {
        {"yMMMd", "Feb 6, 2026"},
        {"yMMMMd", "February 6, 2026"},
        {"jm", "2:30 PM"},
        {"MM/dd/yyyy", "02/06/2026"},
        {"yyyy-MM-dd", "2026-02-06"},
        {"EEEE, MMMM d", "Friday, February 6"},
        {"HH:mm", "14:30"},
        {"h:mm a", "2:30 PM"},
        {"yyyy-MM-dd HH:mm", "2026-02-06 14:30"},
        {"MMM", "Feb"},
        {"EEE", "Fri"},
        {"dd", "06"},
        {"yMd", "2/6/2026"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // Comparing as std::string makes a failure print both texts, and the streamed pattern
        // names the failing row.
        EXPECT_EQ(qb::dates::format(sample(), QString::fromUtf8(c.pattern)).toStdString(), c.expected)
            << "pattern " << c.pattern;
    }
}

TEST(DateFormat, NoNarrowNoBreakSpace)
{
    for (const char* p : {"jm", "jms", "h:mm a"}) {
        // QChar(0x202F) is the narrow no-break space; none of these three patterns may put one
        // before the AM/PM marker.
        EXPECT_FALSE(qb::dates::format(sample(), QString::fromUtf8(p)).contains(QChar(0x202F))) << p;
    }
}

// What the user writes stays: a narrow no-break space of their own, letters that name no date field
// (with the fields after them still formatted), and quoted text around them.
TEST(DateFormat, UserTextInPatternsIsKeptAsWritten)
{
    // A doubled apostrophe gives one literal apostrophe inside or outside quotes, so "h''''mm"
    // gives 2''30. A quote left open runs to the end, so "'unterminated yyyy" leaves yyyy
    // unformatted.
    const Case cases[] = {
        {"h:mm\u202Fa", "2:30\u202FPM"},
        {"yyyy\u202FMM", "2026\u202F02"},
        {"yyyy J MM", "2026 J 02"},
        {"ttt yyyy", "ttt 2026"},
        {"n dd", "n 06"},
        {"yyyy-MM-dd'T'HH:mm", "2026-02-06T14:30"},
        {"'at' h 'o''clock'", "at 2 o'clock"},
        {"h''mm", "2'30"},
        {"h''''mm", "2''30"},
        {"h'''x'mm", "2'x30"},
        {"h'x'''mm", "2x'30"},
        {"'at' h o'clock'", "at 2 oclock"},
        {"'t''s' yyyy", "t's 2026"},
        {"p'x'n", "pxn"},
        {"'unterminated yyyy", "unterminated yyyy"},
        {"jj yyyy", "jj 2026"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qb::dates::format(sample(), QString::fromUtf8(c.pattern)).toStdString(), c.expected)
            << "pattern " << c.pattern;
    }
}
