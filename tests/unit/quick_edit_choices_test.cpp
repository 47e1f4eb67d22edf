/*
 * Checks that upperCaseColorString writes a colour as # and six upper-case hex digits, dropping
 * opacity. For example, 0x80abcdef becomes #ABCDEF, and zero components keep their leading zero.
 */
#include "models/quick_edit_choices.h"

#include <gtest/gtest.h>

using namespace qb;

TEST(QuickEditChoices, CustomColoursAreWrittenAsSixUpperCaseDigitsWithoutOpacity)
{
    const struct Case
    {
        QRgb argb;
        const char* expected;
    } cases[] = {
        {0xff3b82f6, "#3B82F6"}, {0x80abcdef, "#ABCDEF"}, {0x00000000, "#000000"},
        {0xff0a0b0c, "#0A0B0C"}, {0xffffffff, "#FFFFFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(upperCaseColorString(QColor::fromRgba(c.argb)), QString::fromLatin1(c.expected));
    }
}
