#include "utils/date_format.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// 2026-02-06 14:30:05 local time (tests run with TZ=UTC).
QDateTime sample()
{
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
        EXPECT_EQ(qb::dates::format(sample(), QString::fromUtf8(c.pattern)).toStdString(), c.expected)
            << "pattern " << c.pattern;
    }
}

TEST(DateFormat, NoNarrowNoBreakSpace)
{
    for (const char* p : {"jm", "jms", "h:mm a"}) {
        EXPECT_FALSE(qb::dates::format(sample(), QString::fromUtf8(p)).contains(QChar(0x202F))) << p;
    }
}
