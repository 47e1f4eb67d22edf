// The panel file's own reader and writer against the general ones (json::parse with
// PanelDefinition::fromJson, json::dump of PanelDefinition::toJson): the same panels, the same
// skipped entries, the same refusals and the same bytes.
#include "services/panels_file.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace qb;
using json::Json;

namespace {

// What the general reader makes of the bytes: none when it refuses them.
std::optional<PanelsFile::Contents> readGenerally(const QByteArray& bytes)
{
    // Any parse failure throws JsonError, which this helper turns into a refusal. A document that
    // parses but is not an array is refused the same way at the next check.
    Json array;
    try {
        array = json::parse(bytes);
    } catch (const json::JsonError&) {
        return std::nullopt;
    }
    if (!array.is_array()) {
        return std::nullopt;
    }
    PanelsFile::Contents contents;
    // elementCount counts every element of the array, skipped ones included, so for a readable
    // file it equals panels.size() plus skippedCount. In the "entries that are not panels" case
    // that is 12 elements.
    contents.elementCount = static_cast<int>(array.size());
    for (const Json& element : array) {
        try {
            // Any exception from fromJson skips just that element, and the file as a whole stays
            // readable.
            contents.panels.append(PanelDefinition::fromJson(element));
        } catch (const std::exception&) {
            ++contents.skippedCount;
        }
    }
    return contents;
}

QByteArray writeGenerally(const QList<PanelDefinition>& panels)
{
    Json array = Json::array();
    for (const PanelDefinition& panel : panels) {
        array.push_back(panel.toJson());
    }
    return json::dump(array);
}

// Only JsonError counts as a refusal here; anything else that decode throws escapes and fails the
// test.
std::optional<PanelsFile::Contents> readFast(const QByteArray& bytes)
{
    try {
        return PanelsFile::decode(bytes);
    } catch (const json::JsonError&) {
        return std::nullopt;
    }
}

// Gives depth opening brackets, then depth closing ones, so nested(3) is "[[[]]]" and the value
// alone is depth levels deep.
QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// A button with an id, so that no reader draws a fresh one.
QByteArray button(const QByteArray& more = {})
{
    // The extra members are spliced in before the closing brace, so a non-empty more must start
    // with a comma. A key repeated in more comes after the one given here.
    return R"({"id":"b","label":"L","x":1,"y":2,"width":60,"height":30)" + more + "}";
}

QByteArray panel(const QByteArray& more, const QByteArray& buttons = button())
{
    // Extra panel members go after the buttons array and must also start with a comma. By default
    // the panel holds a single button().
    return R"({"id":"p","title":"T","buttons":[)" + buttons + "]" + more + "}";
}

} // namespace

// Each case runs through both readers. They must agree on whether the bytes are readable and, when
// they are, on element and skip counts, on the bytes their panels write and on the objects
// decodeObjects returns.
TEST(PanelsFile, ReadsWhatTheGeneralReaderReads)
{
    // The outer array and the panel object take two levels, so nested(limit - 2) under a panel key
    // reaches exactly limit, and nested(limit - 1) goes one level past it.
    const int limit = json::kMaxNestingDepth;
    struct Case
    {
        const char* name;
        QByteArray bytes;
        // Whether both readers must accept the bytes; false means both must refuse them.
        bool readable;
    };
    const Case cases[] = {
        {"plain", "[" + panel("") + "]", true},
        {"members out of order and unknown ones",
         R"([{"later":{"a":[1,{"b":null}]},"buttons":[{"height":30,)"
         R"("shadow":true,"width":60,"y":2,"x":1,"label":"L","id":"b"}],)"
         R"("title":"T","id":"p"}])",
         true},
        {"a key given twice counts with its last value",
         R"([{"id":"p","title":5,"title":"T","buttons":{},"buttons":[)" +
             button(R"(,"label":"M","x":"no","x":7)") + "]}]",
         true},
        {"nulls",
         R"([{"id":"p","title":null,"accentHex":null,"kind":null,"interactiveSpec":null,"buttons":[)" +
             button(R"(,"output":null,"imagePath":null,"fontSize":null)") + "]}]",
         true},
        {"number forms",
         "[" +
             panel("",
                   button(R"(,"x":-0,"y":-0.0,"width":1e2,"height":18446744073709551615,"fontSize":-1e-400,)"
                          R"("cornerRadius":1.7976931348623157e308)")) +
             "]",
         true},
        {"whole numbers beyond 64 bits",
         "[" + panel("", button(R"(,"x":123456789012345678901234567890)")) + "]", true},
        {"escapes", R"([{"id":"p","title":"\ud83d\ude00 \u0000 \u2028 \"q\" \\ \/","buttons":[]}])", true},
        {"a byte order mark", "\xef\xbb\xbf[" + panel("") + "]", true},
        {"entries that are not panels",
         "[1,\"s\",null,[],true," + panel("") + R"(,{"title":5},{"buttons":{}},{"buttons":[1]},)" +
             panel("", button(R"(,"label":null)")) + "," + panel("", button(R"(,"x":"1")")) + "," +
             panel("", button(R"(,"output":2)")) + "]",
         true},
        {"a readable assessment",
         "[" +
             panel(R"(,"kind":"interactive","interactiveSpec":{"items":[{"id":"f",)"
                   R"("testName":"t","testName":"u","input":{"numeric":{"thresholds":)"
                   R"([{"op":">=","value":-0},{"op":"<","value":2.5}]}}}]})") +
             "]",
         true},
        {"an unreadable assessment, kept as compact text",
         "[" +
             panel(
                 R"(,"interactiveSpec":{"items": [ {"id": 5} ],"x": -0, "y":[1e2, 18446744073709551615]})") +
             "]",
         true},
        {"an assessment that is no object", "[" + panel(R"(,"interactiveSpec":[1,2])") + "]", true},
        {"nested to the limit in an unknown key", "[" + panel(R"(,"later":)" + nested(limit - 2)) + "]",
         true},
        {"nested past the limit", "[" + panel(R"(,"later":)" + nested(limit - 1)) + "]", false},
        {"nested 100,000 deep in an assessment", "[" + panel(R"(,"interactiveSpec":)" + nested(100000)) + "]",
         false},
        {"a NUL byte after the array", QByteArray("[]\0", 3), false},
        {"a NUL byte in a string", QByteArray("[\"a\0\"]", 6), false},
        {"invalid UTF-8 in a string", "[" + panel(R"(,"later":"\xc0\x80")") + "]", false},
        {"a surrogate in UTF-8", "[" + panel(R"(,"later":"\xed\xa0\x80")") + "]", false},
        {"a lone surrogate escape", R"([{"title":"\ud800"}])", false},
        {"a number out of range", "[" + panel(R"(,"later":1e400)") + "]", false},
        {"cut off", "[" + panel("").chopped(3), false},
        {"an object", panel(""), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PanelsFile::Contents> general = readGenerally(c.bytes);
        const std::optional<PanelsFile::Contents> fast = readFast(c.bytes);
        // These are ASSERTs rather than EXPECTs, so a reader that disagrees stops the case before
        // the optionals are dereferenced below.
        ASSERT_EQ(general.has_value(), c.readable);
        ASSERT_EQ(fast.has_value(), c.readable);
        if (!c.readable) {
            continue;
        }
        EXPECT_EQ(fast->elementCount, general->elementCount);
        EXPECT_EQ(fast->skippedCount, general->skippedCount);
        // Panels are compared by the bytes they write, the fast encode against the general writer,
        // rather than field by field.
        EXPECT_EQ(PanelsFile::encode(fast->panels).toStdString(),
                  writeGenerally(general->panels).toStdString());
        QList<Json> objects;
        // decodeObjects must not throw on any readable input. It must give the array's object
        // elements in order, dropping numbers, strings, nulls, arrays and booleans, as the filter
        // over json::parse below does.
        ASSERT_NO_THROW(objects = PanelsFile::decodeObjects(c.bytes));
        Json generalObjects = Json::array();
        for (const Json& element : json::parse(c.bytes)) {
            if (element.is_object()) {
                generalObjects.push_back(element);
            }
        }
        Json fastObjects = Json::array();
        for (const Json& object : objects) {
            fastObjects.push_back(object);
        }
        // Both lists go through json::dump, so the comparison covers written text, member order
        // and number forms included.
        EXPECT_EQ(json::dump(fastObjects).toStdString(), json::dump(generalObjects).toStdString());
    }
}

TEST(PanelsFile, WritesWhatTheGeneralWriterWrites)
{
    // The texts cover non-ASCII, every short escape, control characters and DEL, lone surrogates
    // and a null QString. Each is used for every text field of its buttons and panel.
    const QString texts[] = {
        QStringLiteral("plain"),
        QStringLiteral("ü € – 😀 中文"),
        QStringLiteral("\"quote\" \\ / \n \r \t \b \f"),
        QString(QChar(0x01)) + QChar(0x1F) + QChar(0x7F),
        QString(QChar(0xD800)) + QStringLiteral("lone") + QChar(0xDC00),
        QString(),
    };
    // The reals cover both zeros, 0.1 and 1e-7, large whole values around 1e15 and 1e20, the
    // largest and smallest doubles, and NaN. Both writers must produce identical bytes for each.
    const double reals[] = {0.0,         -0.0,
                            70.0,        -5.0,
                            0.1,         1e-7,
                            123456789.5, 999999999999999.0,
                            1e15,        -1e15,
                            1e20,        1.7976931348623157e308,
                            5e-324,      std::numeric_limits<double>::quiet_NaN()};
    QList<PanelDefinition> panels;
    int n = 0;
    for (const QString& text : texts) {
        QList<PanelButton> buttons;
        for (const double real : reals) {
            // n counts across all texts, so the ids run from b1 to b84 without repeats (6 texts
            // times 14 reals).
            const QString id = QStringLiteral("b%1").arg(++n);
            // Odd n pass the real as the last optional and even n leave it empty, so both forms
            // are written for every text.
            buttons.append(PanelButton(id, text, text, real, -real, real, real, text, std::nullopt, text,
                                       real, n % 2 ? std::optional<double>(real) : std::nullopt));
        }
        // Panel ids take n after its inner loop, giving p14, p28 and so on up to p84.
        panels.append(PanelDefinition(QStringLiteral("p%1").arg(n), text, text, buttons));
    }
    panels.append(PanelDefinition(QStringLiteral("empty"), QStringLiteral("E"), std::nullopt, {}));
    InteractivePanelSpec spec;
    spec.totalThresholds = {NumericThreshold(NumericOperator::greaterThan, 10, std::nullopt, "High")};
    panels.append(PanelDefinition(QStringLiteral("i"), QStringLiteral("I"), std::nullopt, {},
                                  PanelDefinition::interactiveKind, spec));
    // This panel is decoded with an assessment the reader cannot use. The assert below checks that
    // it is held as unreadable, so encoding that kept form is compared too.
    panels.append(PanelsFile::decode(R"([{"id":"u","interactiveSpec":{"items":[{"id":5}],"deep":[[[{}]]]}}])")
                      .panels.first());
    ASSERT_TRUE(panels.last().unreadableInteractiveSpec() != nullptr);

    EXPECT_EQ(PanelsFile::encode(panels).toStdString(), writeGenerally(panels).toStdString());
    // With no panels, the output is just the two brackets.
    EXPECT_EQ(PanelsFile::encode({}).toStdString(), "[]");
}

// A save writes the file in pieces as they are encoded: joined, they are the same bytes, whatever
// the size of a piece against the members, texts and reals it cuts through.
TEST(PanelsFile, WritesTheSameBytesInPieces)
{
    QList<PanelDefinition> panels;
    for (int p = 0; p < 200; ++p) {
        QList<PanelButton> buttons;
        for (int b = 0; b < 20; ++b) {
            // Each text repeats 1 + (p * b) % 7 times; for example, p = 3 and b = 4 give 12 % 7 =
            // 5, so six copies. The texts hold multi-byte characters, quotes and a newline, so
            // piece edges land inside UTF-8 sequences and escapes.
            const QString text = QStringLiteral("Notes ü € 😀 \"%1\"\n").arg(b).repeated(1 + (p * b) % 7);
            buttons.append(
                PanelButton(QStringLiteral("b%1-%2").arg(p).arg(b), text, text, b * 0.5, p, 60, 30));
        }
        panels.append(PanelDefinition(QStringLiteral("p%1").arg(p), QStringLiteral("Panel %1").arg(p),
                                      std::nullopt, buttons));
    }
    // A single title of 100,000 characters, far longer than the small piece sizes tried below.
    panels.append(
        PanelDefinition(QStringLiteral("long"), QString(100000, QLatin1Char('L')), std::nullopt, {}));
    const QByteArray whole = PanelsFile::encode(panels);
    // The whole output must span more than four default pieces, so the default size splits it too.
    ASSERT_GT(whole.size(), 4 * PanelsFile::kPieceSize);

    for (const qsizetype pieceSize :
         {qsizetype(1), qsizetype(7), qsizetype(300), qsizetype(4096), PanelsFile::kPieceSize}) {
        SCOPED_TRACE(pieceSize);
        QByteArray joined;
        int pieces = 0;
        bool emptyPiece = false;
        PanelsFile::encode(
            panels,
            [&](std::string_view piece) {
                // Any empty piece handed to the callback is remembered and fails the case.
                emptyPiece = emptyPiece || piece.empty();
                joined.append(piece.data(), static_cast<qsizetype>(piece.size()));
                ++pieces;
            },
            pieceSize);
        EXPECT_EQ(joined, whole);
        EXPECT_FALSE(emptyPiece);
        // This is a loose lower bound on the count. For a 1,000,000-byte output and pieceSize 7
        // the divisor is 100,000, so at least 5 pieces are required.
        EXPECT_GE(pieces, whole.size() / std::max<qsizetype>(pieceSize, 100000) / 2);
    }
    std::vector<std::string> none;
    // With no panels, the callback gets exactly one piece, "[]".
    PanelsFile::encode({}, [&](std::string_view piece) { none.emplace_back(piece); });
    EXPECT_EQ(none, std::vector<std::string>{"[]"});
}
