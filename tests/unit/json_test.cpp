/*
 * Checks the project's JSON reader and writer against the Json type's own behaviour. Writing keeps
 * insertion order, a two-space indent and a ".0" on whole reals. Reading refuses malformed text,
 * embedded NUL bytes and nesting past kMaxNestingDepth. Raw values carry compact text into
 * indented output. Several tests compare qb::json::dump and dumpCompact with the Json type's
 * dump(2) and dump(), so files keep the form they have been written in.
 */
#include "utils/json.h"

#include <gtest/gtest.h>

using qb::json::Json;

TEST(Json, WritesKeyOrderIndentAndReals)
{
    Json j = Json::object();
    // Keys come out in the order they were set, not sorted, and 20.0 keeps its ".0" so it reads
    // back as a real.
    j["zeta"] = 1;
    j["alpha"] = 20.0;
    j["mid"] = 0.25;
    j["list"] = Json::array({"ü", true});
    EXPECT_EQ(qb::json::dump(j).toStdString(), "{\n  \"zeta\": 1,\n  \"alpha\": 20.0,\n  \"mid\": 0.25,\n  "
                                               "\"list\": [\n    \"ü\",\n    true\n  ]\n}");
    // The second argument adds a final newline after the closing brace.
    EXPECT_TRUE(qb::json::dump(j, true).endsWith("}\n"));
}

TEST(Json, ReadingIsStrict)
{
    EXPECT_THROW(qb::json::parse(QByteArray("[\"\xff\"]")), qb::json::JsonError);
    EXPECT_THROW(qb::json::parse(QByteArray("[1,")), qb::json::JsonError);
    // Empty input is refused rather than read as a null value.
    EXPECT_THROW(qb::json::parse(QByteArray("")), qb::json::JsonError);
    // The library would stop at a NUL byte and ignore what follows.
    EXPECT_THROW(qb::json::parse(QByteArray("[1]\0junk", 8)), qb::json::JsonError);
    EXPECT_THROW(qb::json::parse(QByteArray("[\"a\0\"]", 6)), qb::json::JsonError);
    // The first key of the parsed object is the first one in the text, so reading keeps text order
    // too.
    EXPECT_EQ(qb::json::parse(QByteArray("{\"b\":1,\"a\":2}")).begin().key(), "b");
}

TEST(Json, TypedReads)
{
    // A null value counts as missing and gives the default, while a value of the wrong type throws
    // instead of being converted.
    const Json j = qb::json::parse(R"({"s":"x","n":2,"b":true,"z":null})");
    EXPECT_EQ(qb::json::stringOr(j, "s"), "x");
    EXPECT_EQ(qb::json::stringOr(j, "missing", "d"), "d");
    EXPECT_EQ(qb::json::stringOr(j, "z", "d"), "d");
    EXPECT_DOUBLE_EQ(qb::json::numberOr(j, "n", 0), 2.0);
    EXPECT_TRUE(qb::json::boolOr(j, "b", false));
    EXPECT_THROW(qb::json::stringOr(j, "n"), qb::json::JsonError);
    EXPECT_THROW(qb::json::boolOr(j, "s", false), qb::json::JsonError);
}

namespace {

// Puts depth copies of open before inner and depth copies of close after it; with the defaults,
// nested(3) is "[[[]]]".
QByteArray nested(int depth, const char* open = "[", const char* close = "]", const char* inner = "")
{
    QByteArray text;
    for (int i = 0; i < depth; ++i) {
        text += open;
    }
    text += inner;
    for (int i = 0; i < depth; ++i) {
        text += close;
    }
    return text;
}

} // namespace

TEST(Json, NestingDeeperThanTheLimitIsRefused)
{
    // Each array or object counts one level: nested(limit - 1, ...) with "[]" inside is limit
    // levels, and nested(limit, ...) with it is one level too many.
    constexpr int limit = qb::json::kMaxNestingDepth;
    struct Case
    {
        const char* name;
        QByteArray text;
        bool readable;
    };
    // Text past the limit must be refused whether it is finished, cut off or buried inside a
    // panel.
    const Case cases[] = {
        {"arrays at the limit", nested(limit), true},
        {"arrays one deeper", nested(limit + 1), false},
        {"objects at the limit", nested(limit - 1, "{\"k\":", "}", "[]"), true},
        {"objects one deeper", nested(limit, "{\"k\":", "}", "[]"), false},
        {"100,000 deep", nested(100000), false},
        {"100,000 deep and cut off", nested(100000).left(100000), false},
        {"deep inside a panel", "[{\"title\":\"T\",\"interactiveSpec\":" + nested(100000) + "}]", false},
        // Brackets inside strings, also after escaped quotation marks, are text.
        {"brackets in a string", "[\"" + nested(5000) + "\"]", true},
        {"after an escaped quote", "[\"\\\"" + nested(5000) + "\"]", true},
        {"after an escaped backslash", "[\"\\\\\"," + nested(limit) + "]", false},
    };
    for (const Case& c : cases) {
        bool read = false;
        try {
            (void)qb::json::parse(c.text);
            read = true;
        } catch (const qb::json::JsonError&) {
        }
        EXPECT_EQ(read, c.readable) << c.name;
    }
}

TEST(Json, WritesAsTheLibraryDoesApartFromLargeReals)
{
    // The writer must keep the form every file had so far.
    const char* texts[] = {
        R"({"a":[1,-2,3.5,1e-07,0.1,-0.0,20.0,null,true,false],"b":{},"c":[],"d":{"e":[[],{}]}})",
        R"(["quote \" backslash \\ slash / tab \t nl \n cr \r bs \b ff \f nul \u0000 esc \u001b del )"
        "\x7f\", \"ü €  𝄞\", \"\", 18446744073709551615, -9223372036854775808]",
        "[999999999999999.0, 123456789012345.6, 5e-324, 1.5e-300]",
        "{}",
        "\"plain\"",
    };
    for (const char* text : texts) {
        const Json value = qb::json::parse(text);
        EXPECT_EQ(qb::json::dump(value).toStdString(), value.dump(2)) << text;
        EXPECT_EQ(qb::json::dumpCompact(value).toStdString(), value.dump()) << text;
    }
    // The writer throws on these three byte strings instead of writing them.
    EXPECT_THROW(qb::json::dump(Json("\xff")), qb::json::JsonError);
    EXPECT_THROW(qb::json::dump(Json("\xed\xa0\x80")), qb::json::JsonError);
    EXPECT_THROW(qb::json::dump(Json("\xc3")), qb::json::JsonError);
}

// The writer takes plain ASCII in blocks of several characters: every character that needs care,
// at every place in and after a block, from both kinds of text, and indents deeper than its usual
// depths.
TEST(Json, WritesEveryCharacterAsTheLibraryDoesWhereverItStands)
{
    const QString specials[] = {
        QStringLiteral("\""), QStringLiteral("\\"),   QStringLiteral("\n"),   QString(QChar(0x01)),
        QString(QChar(0x1F)), QString(QChar(0x7F)),   QStringLiteral("ü"),    QStringLiteral("€"),
        QStringLiteral("😀"),  QString(QChar(0xD800)), QString(QChar(0xDC00)),
    };
    for (const QString& special : specials) {
        for (int at = 0; at <= 17; ++at) {
            // Eighteen characters with the special one at position at, from 0 to 17, so it stands
            // at every offset within and after a block of plain ASCII.
            const QString text = QString(at, QLatin1Char('a')) + special + QString(17 - at, QLatin1Char('b'));
            // What the rest of the system makes of the text (a lone surrogate becomes U+FFFD).
            const std::string utf8 = qb::json::toStd(text);
            SCOPED_TRACE(utf8 + " at " + std::to_string(at));
            // Writer(0) starts at indent 0; the QString overload and the UTF-8 view overload must
            // both give what Json(utf8).dump() gives.
            qb::json::Writer fromQt(0);
            fromQt.string(text);
            EXPECT_EQ(fromQt.take().toStdString(), Json(utf8).dump());
            qb::json::Writer fromUtf8(0);
            fromUtf8.string(std::string_view(utf8));
            EXPECT_EQ(fromUtf8.take().toStdString(), Json(utf8).dump());
        }
    }

    for (const int depth : {1, 31, 32, 33, 60}) {
        Json value = "leaf";
        for (int i = 0; i < depth; ++i) {
            // Each level wraps the value in an object holding an array, so depth 60 nests 120
            // containers around the leaf.
            value = Json::object({{"k", Json::array({value})}});
        }
        EXPECT_EQ(qb::json::dump(value).toStdString(), value.dump(2)) << depth;
    }
}

TEST(Json, LargeWholeRealsKeepTheirFractionalPart)
{
    struct Case
    {
        double value;
        const char* written;
    };
    const Case cases[] = {
        {1e15, "1000000000000000.0"},
        {-1e15, "-1000000000000000.0"},
        {999999999999999.0, "999999999999999.0"},
        {1000000000000000.5, "1000000000000000.5"},
        {123456789012345678.0, "123456789012345680.0"},
        {1e20, "100000000000000000000.0"},
        {1.7976931348623157e308, nullptr},
    };
    for (const Case& c : cases) {
        // Each written value must read back as a float equal to the value; 123456789012345678.0 is
        // written 123456789012345680.0 and still reads back as the same double.
        const QByteArray written = qb::json::dump(Json(c.value));
        if (c.written) {
            EXPECT_EQ(written.toStdString(), c.written);
        } else {
            // The largest double is checked only for its ".0" ending.
            EXPECT_TRUE(written.endsWith(".0")) << written.toStdString();
        }
        const Json read = qb::json::parse(written);
        EXPECT_TRUE(read.is_number_float()) << c.written;
        EXPECT_EQ(read.get<double>(), c.value) << c.written;
    }
}

TEST(Json, RawValuesAreWrittenAsTheirCompactText)
{
    const Json inner = qb::json::parse(R"({"b": [1, 2.5, {"c": null}], "d": "x"})");
    Json panel = Json::object();
    panel["title"] = "T";
    // rawValue wraps a parsed value so the writer emits its compact text in place, even inside
    // indented output, and reading that output gives back the original value.
    panel["kept"] = qb::json::rawValue(inner);
    EXPECT_TRUE(qb::json::isRawValue(panel["kept"]));
    EXPECT_FALSE(qb::json::isRawValue(inner));
    EXPECT_EQ(qb::json::dump(panel).toStdString(),
              "{\n  \"title\": \"T\",\n  \"kept\": {\"b\":[1,2.5,{\"c\":null}],\"d\":\"x\"}\n}");
    EXPECT_EQ(qb::json::parse(qb::json::dump(panel))["kept"], inner);
    // Wrapping a raw value again leaves it as it is, and equal content gives equal raw values.
    EXPECT_EQ(qb::json::rawValue(panel["kept"]), panel["kept"]);
    EXPECT_EQ(qb::json::rawValue(inner), qb::json::rawValue(qb::json::parse(qb::json::dumpCompact(inner))));

    // As deep as a reader takes: the size is that of the compact text, not growing with depth.
    const QByteArray deep = nested(qb::json::kMaxNestingDepth - 1);
    Json holder = Json::array({qb::json::rawValue(qb::json::parse(deep))});
    EXPECT_EQ(qb::json::dump(holder), "[\n  " + deep + "\n]");
}

TEST(Json, WritingAndDroppingAValueBuiltDeepInCodeDoesNotRecurse)
{
    // Moves each array into a new outer one 100,000 times; the 100,001 bracket pairs give the
    // expected 200,002 characters, and reading them back exceeds the nesting limit.
    Json deep = Json::array();
    for (int i = 0; i < 100000; ++i) {
        Json outer = Json::array();
        outer.push_back(std::move(deep));
        deep = std::move(outer);
    }
    const QByteArray written = qb::json::dumpCompact(deep);
    EXPECT_EQ(written.size(), 2 * 100001);
    EXPECT_THROW(qb::json::parse(written), qb::json::JsonError);
}
