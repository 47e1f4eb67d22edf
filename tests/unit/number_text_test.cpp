#include "utils/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace qb;

// What is typed into a size, weight or threshold field or stands in a dragged template: only a
// finite number is one, whatever else the text reader would accept.
TEST(NumberText, OnlyFiniteNumbersAreRead)
{
    struct Case
    {
        const char* text;
        std::optional<double> read;
    };
    const Case cases[] = {
        {"12", 12.0},
        {"  -0.5\t", -0.5},
        {"2.5e-7", 2.5e-7},
        {"1e308", 1e308},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"12px", std::nullopt},
        {"1,5", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"infinity", std::nullopt},
        {"1e999", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseFiniteNumber(QString::fromUtf8(c.text)), c.read) << c.text;
    }
}

TEST(NumberText, WrittenValuesReadBackExactly)
{
    for (const double value : {0.1, 1.0 / 3.0, -1234.5, 1e21, 5e-324, std::numeric_limits<double>::max()}) {
        EXPECT_EQ(parseFiniteNumber(shortestNumberText(value)), value) << value;
    }
    EXPECT_EQ(shortestNumberText(40), QStringLiteral("40.0"));
    EXPECT_EQ(shortestNumberText(std::nan("")), QStringLiteral("nan"));
}
