#include "utils/json.h"

#include <gtest/gtest.h>

using qb::json::Json;

TEST(Json, WritesKeyOrderIndentAndReals)
{
    Json j = Json::object();
    j["zeta"] = 1;
    j["alpha"] = 20.0;
    j["mid"] = 0.25;
    j["list"] = Json::array({"ü", true});
    EXPECT_EQ(qb::json::dump(j).toStdString(), "{\n  \"zeta\": 1,\n  \"alpha\": 20.0,\n  \"mid\": 0.25,\n  "
                                               "\"list\": [\n    \"ü\",\n    true\n  ]\n}");
    EXPECT_TRUE(qb::json::dump(j, true).endsWith("}\n"));
}

TEST(Json, ReadingIsStrict)
{
    EXPECT_THROW(qb::json::parse(QByteArray("[\"\xff\"]")), qb::json::JsonError);
    EXPECT_THROW(qb::json::parse(QByteArray("[1,")), qb::json::JsonError);
    EXPECT_THROW(qb::json::parse(QByteArray("")), qb::json::JsonError);
    EXPECT_EQ(qb::json::parse(QByteArray("{\"b\":1,\"a\":2}")).begin().key(), "b");
}

TEST(Json, TypedReads)
{
    const Json j = qb::json::parse(R"({"s":"x","n":2,"b":true,"z":null})");
    EXPECT_EQ(qb::json::stringOr(j, "s"), "x");
    EXPECT_EQ(qb::json::stringOr(j, "missing", "d"), "d");
    EXPECT_EQ(qb::json::stringOr(j, "z", "d"), "d");
    EXPECT_DOUBLE_EQ(qb::json::numberOr(j, "n", 0), 2.0);
    EXPECT_TRUE(qb::json::boolOr(j, "b", false));
    EXPECT_THROW(qb::json::stringOr(j, "n"), qb::json::JsonError);
    EXPECT_THROW(qb::json::boolOr(j, "s", false), qb::json::JsonError);
}
