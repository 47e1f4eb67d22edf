// Interactive panels on the fast road against the general one: the readers of the fast parser's
// document (PanelsFile::decode, PanelsFile::decodePanelObjects) give the records json::parse with
// PanelDefinition::fromJson gives, with the same verdicts on hostile input, and the streamed
// writer gives the bytes of json::dump(toJson()).
#include "services/panels_file.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace qb;
using json::Json;

namespace {

// Splices the spec bytes unparsed after the "interactiveSpec" key of a fixed interactive panel
// with id "p", title "T" and no buttons, then closes the object. A spec that is not valid JSON
// therefore makes the whole panel unreadable, not only its assessment.
QByteArray panelWithSpec(const QByteArray& spec)
{
    return R"({"id":"p","title":"T","buttons":[],"kind":"interactive","interactiveSpec":)" + spec + "}";
}

// Builds arrays nested `depth` levels deep with nothing inside. For example, nested(3) gives
// "[[[]]]". The tests add this to the object levels around it to reach or pass
// json::kMaxNestingDepth.
QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// The general road: the panel, or the error's text when the reader refuses the bytes.
struct Read
{
    // Set only when both parsing and PanelDefinition::fromJson succeed. Otherwise `error` holds
    // the exception's what() text, so the two readers' refusals can be compared as strings.
    std::optional<PanelDefinition> panel;
    std::string error;
};

// Builds the whole tree with json::parse, then the record with PanelDefinition::fromJson. With
// freshIds the id becomes "fresh" before the record is built. Any std::exception from either step,
// including a JsonError, is turned into error text rather than failing the test.
Read readGenerally(const QByteArray& bytes, bool freshIds)
{
    try {
        Json object = json::parse(bytes);
        if (freshIds) {
            object["id"] = "fresh";
        }
        return {PanelDefinition::fromJson(object), {}};
    } catch (const std::exception& e) {
        return {std::nullopt, e.what()};
    }
}

// Reads through PanelsFile::decodePanelObjects. Anything other than exactly one panel becomes the
// error "not one panel", which the general reader never gives. So zero or several panels fail both
// the readable checks and the error comparison.
Read readFast(const QByteArray& bytes, bool freshIds)
{
    try {
        const QList<PanelDefinition> panels = PanelsFile::decodePanelObjects(bytes, freshIds);
        if (panels.size() != 1) {
            return {std::nullopt, "not one panel"};
        }
        return {panels.first(), {}};
    } catch (const std::exception& e) {
        return {std::nullopt, e.what()};
    }
}

// What a panel writes, with its id left out when it was drawn fresh.
std::string written(const PanelDefinition& panel, bool freshIds)
{
    // Both readers are compared through this text, not field by field. Any difference in key
    // order, number form or an omitted member therefore shows up as a string mismatch that gtest
    // prints in full.
    Json object = panel.toJson();
    if (freshIds) {
        object.erase("id");
    }
    return json::dump(object).toStdString();
}

} // namespace

TEST(InteractivePanelFile, FastReaderReadsWhatTheGeneralReaderReads)
{
    // The depth limit the shared parser enforces. The nested case below is built from it so that
    // its levels stay within the limit.
    const int limit = json::kMaxNestingDepth;
    // A finding with every member set. Its implications come with and without rule and weight, it
    // has a graded-by-side input with a failure type, and its gradedResponses come in both forms,
    // a bare path string and an object with path, description and image data.
    const QByteArray finding =
        R"({"id":"f","testName":"Lachman","findingDescription":"laxity","implications":[{"category":"ACL",)"
        R"("rule":"oppositeSide","weight":3},{"category":"MCL"}],"input":{"gradedBySide":{"maxAttempts":3,)"
        R"("failureTypes":[{"id":"t","label":"Miss","weight":2}]}},"isCritical":true,"includeInOutput":false,)"
        R"("reverseScore":true,"clinicalRationale":"why","gradedResponses":{"0":"zero.png","1":)"
        R"({"imagePath":"one.png","description":"Mild","imageData":"AAAA"}},"imageSize":"large",)"
        R"("imageAspectRatio":"portrait","category":"Knee"})";
    struct Case
    {
        const char* name;
        // The name doubles as the SCOPED_TRACE label, so a failure names its case.
        QByteArray spec;
        // Whether the assessment is read (false: kept as it is, unreadable).
        bool readable;
    };
    // Every case, readable or not, must still give a panel. A false `readable` means only
    // interactiveSpec() is empty, while the panel itself is kept with its assessment unread.
    const Case cases[] = {
        {"every kind of item and every member",
         R"({"items":[{"finding":)" + finding +
             R"(},{"sectionHeading":{"id":"h","title":"Exam"}},{"sectionBreak":{"id":"b"}},)"
             R"({"image":{"id":"i","imagePath":"knee.png","imageData":"QUJD"}},)"
             R"({"finding":{"id":"y","testName":"Y","input":{"yesNo":{"failingAnswer":false}}}},)"
             R"({"finding":{"id":"n","testName":"N","input":{"numeric":{"thresholds":[{"op":"<","value":2.5,)"
             R"("label":"Low"}]}}}},{"id":"s","testName":"S","input":{"sideSelect":null}}],)"
             R"("categoryOrder":["Knee","Hip"],"displayBars":[{"label":"All"},{"label":"K","sourceCategories":)"
             R"(["Knee"]}],"criticalThresholds":[{"op":">=","value":1}],"totalThresholds":[{"op":">",)"
             R"("value":10,"label":"High"}],"categoryThresholds":[{"category":"Knee","op":"==","value":2}],)"
             R"("attributionText":"by us","referenceImagePath":"ref.png","referenceImageData":"Zg==",)"
             R"("displayVisualSummary":false,"hideValues":true,"includeDescription":true,)"
             R"("includeRationaleInReview":true,"reviewPrefix":"<<","reviewSuffix":">>"})",
         true},
        {"older keys: findings, single thresholds, graded images, numeric bounds",
         R"({"findings":[{"id":"a","testName":"A","gradedImages":{"2":"two.png"},"input":{"numeric":)"
         R"({"thresholds":[],"flagIfAtOrAbove":4,"flagIfAtOrBelow":-1}}}],"criticalThreshold":{"op":"<=",)"
         R"("value":3},"totalFailThreshold":7})",
         true},
        {"a name given twice counts with its last value, in the place of its first",
         R"({"items":[{"id":"a","id":"b","testName":5,"testName":"T","gradedResponses":{"1":"x.png",)"
         R"("2":"y.png","1":{"description":"again"}},"input":{"yesNo":{}},"input":{"numeric":{}}}],)"
         R"("hideValues":"no","hideValues":true})",
         true},
        {"members out of order, unknown ones and nulls",
         R"({"later":{"a":[1,{"b":null}]},"hideValues":null,"items":[{"category":null,"testName":"T",)"
         R"("implications":null,"id":"x","unknown":[[]],"reverseScore":null}],"reviewPrefix":null})",
         true},
        {"number forms",
         R"({"items":[{"id":"a","testName":"A","implications":[{"category":"c","weight":-0},)"
         R"({"category":"d","weight":1e300},{"category":"e","weight":-1e300},)"
         R"({"category":"f","weight":18446744073709551615},{"category":"g","weight":2.9}],)"
         R"("input":{"gradedBySide":{"maxAttempts":-9223372036854775808,"failureTypes":[]}}}],)"
         R"("totalThresholds":[{"op":"??","value":-0.0},{"op":"!=","value":1.7976931348623157e308}]})",
         true},
        {"escapes", R"({"items":[{"id":"\ud83d\ude00","testName":"\u0000 \u2028 \"q\" \\ \/ \n"}]})", true},
        // One level below the limit, so that the panel file's array around it is within it too.
        {"nested deep in an unknown key", R"({"items":[],"later":)" + nested(limit - 3) + "}", true},
        {"many scores, some given twice",
         []() -> QByteArray {
             // Writes 300 members whose keys run 0..199 and then wrap round. Keys 0..99 therefore
             // appear twice: for example, i = 5 and i = 205 both write key "5", and the value
             // "205" should win in the first place.
             QByteArray responses;
             for (int i = 0; i < 300; ++i) {
                 responses += (i ? ",\"" : "\"") + QByteArray::number(i % 200) + "\":\"" +
                              QByteArray::number(i) + "\"";
             }
             // Only one finding, so the many repeated keys all fall within the single
             // gradedResponses object.
             return R"({"items":[{"id":"a","testName":"A","gradedResponses":{)" + responses + "}}]}";
         }(),
         true},
        {"texts that recur, more kinds of them than are shared, and long ones alike at both ends",
         []() -> QByteArray {
             // Writes 8000 findings. Each pair i = 2k and 2k + 1 shares the padded number k; for
             // example, i = 4 and i = 5 both use "00002". Ids stay distinct because they use i
             // itself.
             QByteArray items;
             for (int i = 0; i < 8000; ++i) {
                 // Each text twice; the long categories differ only in their middle.
                 const QByteArray n = QByteArray::number(i / 2).rightJustified(5, '0');
                 // The implication category's prefix "Left side, " and suffix ", of the knee" are
                 // the same for every finding. So any two such texts of the same length can be
                 // told apart only by their middle digits.
                 items += QByteArray(i ? "," : "") + R"({"id":"f)" + QByteArray::number(i) +
                          R"(","testName":"T",)" + R"("category":"c)" + n +
                          R"(","implications":[{"category":"Left side, )" + n +
                          R"(, of the knee","rule":"sameSide"}],"gradedResponses":{")" + n +
                          R"(":{"description":"d)" + n + R"("}}})";
             }
             // The items are closed into the assessment object here, and panelWithSpec wraps them
             // into a panel.
             return R"({"items":[)" + items + "]}";
         }(),
         true},
        {"a finding without its name", R"({"items":[{"id":"a"}]})", false},
        {"an id that is a number", R"({"items":[{"id":5,"testName":"A"}]})", false},
        {"implications that are no list", R"({"items":[{"id":"a","testName":"A","implications":{}}]})",
         false},
        {"a weight that is text",
         R"({"items":[{"id":"a","testName":"A","implications":[{"category":"c","weight":"2"}]}]})", false},
        {"an input that is null", R"({"items":[{"id":"a","testName":"A","input":null}]})", false},
        {"a failing answer that is text",
         R"({"items":[{"id":"a","testName":"A","input":{"yesNo":{"failingAnswer":"yes"}}}]})", false},
        {"failure types missing",
         R"({"items":[{"id":"a","testName":"A","input":{"gradedBySide":{"maxAttempts":1}}}]})", false},
        {"a response that is a number", R"({"items":[{"id":"a","testName":"A","gradedResponses":{"0":0}}]})",
         false},
        {"a threshold without its value", R"({"totalThresholds":[{"op":">"}]})", false},
        {"a category order holding a number", R"({"categoryOrder":["a",1]})", false},
        {"a flag that is text", R"({"displayVisualSummary":"yes"})", false},
        {"an item that is no object", R"({"items":[[]]})", false},
        {"an assessment that is no object", "[1,2]", false},
    };
    for (const Case& c : cases) {
        // Each case runs with fresh ids off and on, so both paths through decodePanelObjects are
        // compared.
        for (const bool freshIds : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (freshIds ? ", fresh ids" : ""));
            // Built once per pass. The same bytes go to both readers and, wrapped in an array, to
            // PanelsFile::decode.
            const QByteArray bytes = panelWithSpec(c.spec);
            const Read general = readGenerally(bytes, freshIds);
            const Read fast = readFast(bytes, freshIds);
            // An assertion here, not an expectation: the dereferences below need both panels.
            ASSERT_TRUE(general.panel) << general.error;
            ASSERT_TRUE(fast.panel) << fast.error;
            // Checked on both readers, so an assessment that one reader refuses and the other
            // accepts fails here, even if the written bytes happened to agree.
            EXPECT_EQ(fast.panel->interactiveSpec().has_value(), c.readable);
            EXPECT_EQ(general.panel->interactiveSpec().has_value(), c.readable);
            // Both sides drop the id under freshIds. The fast reader draws its own id and the
            // general one uses "fresh", so the ids could never match.
            EXPECT_EQ(written(*fast.panel, freshIds), written(*general.panel, freshIds));
            // The panel file's reader takes the same road.
            const PanelsFile::Contents contents = PanelsFile::decode("[" + bytes + "]");
            // Wrapping the bytes in "[...]" makes a one-panel file. That adds a nesting level,
            // which is why the deep case stays one level under the limit.
            ASSERT_EQ(contents.panels.size(), 1);
            // Compared without fresh ids, because decode is given no such option here and keeps
            // the panel's "p" id.
            EXPECT_EQ(written(contents.panels.first(), false),
                      written(*readGenerally(bytes, false).panel, false));
        }
    }
}

// Input the fast parser does not take is read by the general reader, so its verdicts stay that
// reader's: a refusal with the same error, or the same panels.
TEST(InteractivePanelFile, InputTheFastParserRefusesGetsTheGeneralVerdict)
{
    // Used to build the one case that passes the depth limit by exactly one level.
    const int limit = json::kMaxNestingDepth;
    // A minimal assessment both readers accept. Several cases below are made by changing its
    // bytes.
    const QByteArray plain = panelWithSpec(R"({"items":[{"id":"a","testName":"A"}]})");
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool readable;
    };
    // Only the first two cases are readable. The others must be refused with identical error text
    // from both readers. In "nested past the limit", the panel and spec objects add two levels to
    // nested(limit - 1), giving limit + 1 in all.
    const Case cases[] = {
        {"a byte order mark", "\xef\xbb\xbf" + plain, true},
        {"a whole number beyond 64 bits",
         panelWithSpec(R"({"items":[{"id":"a","testName":"A","implications":[{"category":"c",)"
                       R"("weight":123456789012345678901234567890}]}]})"),
         true},
        {"nested past the limit", panelWithSpec(R"({"later":)" + nested(limit - 1) + "}"), false},
        {"nested 100,000 deep", panelWithSpec(nested(100000)), false},
        {"invalid UTF-8", panelWithSpec("{\"items\":[],\"x\":\"\xc0\x80\"}"), false},
        {"a lone surrogate escape", panelWithSpec(R"({"reviewPrefix":"\ud800"})"), false},
        {"a number out of range", panelWithSpec(R"({"x":1e400})"), false},
        {"cut off", plain.chopped(2), false},
        {"a NUL byte after the object", plain + QByteArray(1, '\0'), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read general = readGenerally(c.bytes, false);
        const Read fast = readFast(c.bytes, false);
        // Assertions, since the written-bytes and error comparisons below rely on both verdicts
        // agreeing with the case.
        ASSERT_EQ(general.panel.has_value(), c.readable) << general.error;
        ASSERT_EQ(fast.panel.has_value(), c.readable) << fast.error;
        if (c.readable) {
            EXPECT_EQ(written(*fast.panel, false), written(*general.panel, false));
        } else {
            // The fast reader must pass the refusal on with the same error text, not a message of
            // its own.
            EXPECT_EQ(fast.error, general.error);
        }
    }
    // One object, or the objects of an array; nothing else is a panel.
    EXPECT_EQ(PanelsFile::decodePanelObjects("[" + plain + ",1,null," + plain + "]", true).size(), 2);
    // A top-level value that is neither object nor array gives an empty list, not an exception.
    EXPECT_TRUE(PanelsFile::decodePanelObjects("\"text\"", true).isEmpty());
    // Unlike a malformed assessment, a malformed buttons list makes the whole call throw
    // JsonError.
    EXPECT_THROW(PanelsFile::decodePanelObjects(R"([{"buttons":[1]}])", false), json::JsonError);
}

// A text is shared among the records of one file only: the next file, read into the same buffers,
// has its own texts where the last one had others of the same length.
TEST(InteractivePanelFile, TheTextsOfOneFileAreNotTakenForTheNext)
{
    // The three categories all have four characters, and the first and last are the same. Reading
    // "Hips" right after "Knee" checks that a text is not taken from the previous file's buffers
    // because it has the same length.
    for (const char* category : {"Knee", "Hips", "Knee"}) {
        SCOPED_TRACE(category);
        const QByteArray spec = QByteArray(R"({"items":[{"id":"a","testName":"A","category":")") + category +
                                R"(","implications":[{"category":")" + category + R"("}]}]})";
        const Read fast = readFast(panelWithSpec(spec), false);
        // Checks both the panel and its assessment, because findings() is dereferenced below.
        ASSERT_TRUE(fast.panel && fast.panel->interactiveSpec()) << fast.error;
        const InteractiveFinding finding = fast.panel->interactiveSpec()->findings().first();
        EXPECT_EQ(finding.category, QLatin1String(category));
        // The implication's category is checked as well, since the same text appears twice in one
        // file and may be shared within it.
        EXPECT_EQ(finding.implications.first().category, QLatin1String(category));
    }
}

TEST(InteractivePanelFile, StreamedWriterWritesTheBytesOfTheTree)
{
    // Covers non-ASCII text up to a character outside the basic plane, quote, backslash, slash and
    // control escapes, raw control characters, unpaired surrogates, and the empty string.
    const QString texts[] = {
        QStringLiteral("plain"),
        QStringLiteral("ü € – 😀 中文 \"q\" \\ / \n \t"),
        QString(QChar(0x01)) + QChar(0x1F) + QChar(0x7F),
        QString(QChar(0xD800)) + QStringLiteral("lone") + QChar(0xDC00),
        QString(),
    };
    // Covers signed zero, the smallest subnormal and NaN, so the writer's real-number formatting
    // must match json::dump even for these.
    const double reals[] = {0.0, -0.0, 2.5, 1e20, 5e-324, std::numeric_limits<double>::quiet_NaN()};
    // Covers the extremes of qint64, so whole numbers must be written exactly at both ends.
    const qint64 wholes[] = {1, 0, -1, std::numeric_limits<qint64>::max(),
                             std::numeric_limits<qint64>::min()};
    QList<PanelDefinition> panels;
    int n = 0;
    // Makes one panel per text, each with 6 × 5 = 30 findings plus its non-finding items.
    for (const QString& text : texts) {
        InteractivePanelSpec spec;
        for (const double real : reals) {
            for (const qint64 whole : wholes) {
                InteractiveFinding f;
                // n keeps counting across texts, so ids stay unique across all panels (f1 to
                // f150).
                f.id = QStringLiteral("f%1").arg(++n);
                f.testName = text;
                f.findingDescription = text;
                f.implications = {{text, InteractiveSideRule::oppositeSide, whole}};
                // Cycles the input kind. When n is a multiple of 4, the input is left as it was
                // constructed.
                switch (n % 4) {
                case 0:
                    f.input = GradedBySideInput{whole, {{text, text, whole}}};
                    break;
                case 1:
                    f.input =
                        NumericInput{{NumericThreshold(NumericOperator::lessThan, real, std::nullopt, text)}};
                    break;
                case 2:
                    // Both states of failingAnswer appear: for example, n = 2 gives true and n = 6
                    // gives nullopt.
                    f.input = YesNoInput{n % 8 == 2 ? std::optional<bool>(true) : std::nullopt};
                    break;
                default:
                    break;
                }
                // Different moduli make the three flags take many combinations across the 30
                // findings.
                f.isCritical = n % 2;
                f.includeInOutput = n % 3;
                f.reverseScore = n % 5;
                // Only odd n sets the optional members, so findings both with and without them are
                // written.
                if (n % 2) {
                    f.clinicalRationale = text;
                    f.category = text;
                    f.imageSize = InteractiveImageSize::small;
                    f.imageAspectRatio = ImageAspectRatio::landscape;
                    // A score given twice, as an edit may leave it: one member, with its last response.
                    f.gradedResponses = QList<std::pair<QString, GradedResponseInfo>>{
                        {QStringLiteral("1"), {text, text, std::nullopt}},
                        {text, {QString(), std::nullopt, text}},
                        {QStringLiteral("1"), {QStringLiteral("last"), std::nullopt, std::nullopt}}};
                }
                // Only FindingItem entries are added in this loop. The other item kinds follow
                // once per panel.
                spec.items.append(FindingItem{f});
            }
        }
        spec.items.append(SectionHeadingItem{text, text});
        spec.items.append(SectionBreakItem{text});
        // The two image items cover a path with no data and data with no path.
        spec.items.append(ImageItem{text, text, std::nullopt});
        spec.items.append(ImageItem{text, std::nullopt, text});
        // The duplicate entry is kept, so the writer must not merge repeated list entries.
        spec.categoryOrder = QList<QString>{text, text};
        spec.displayBars = QList<DisplayBarSpec>{{text, std::nullopt}, {text, QList<QString>{text}}};
        spec.criticalThresholds = {NumericThreshold(NumericOperator::equalTo, 1)};
        spec.totalThresholds = {NumericThreshold(NumericOperator::greaterThan, 10, std::nullopt, text)};
        // Uses a negative zero value, which must be written the way json::dump writes it.
        spec.categoryThresholds = {{text, NumericOperator::notEqualTo, -0.0, text}};
        spec.attributionText = text;
        spec.referenceImagePath = text;
        spec.referenceImageData = text;
        // The booleans follow whether the text is empty, so both values of each are written across
        // the panels.
        spec.displayVisualSummary = !text.isEmpty();
        spec.hideValues = text.isEmpty();
        spec.includeDescription = !text.isEmpty();
        spec.includeRationaleInReview = text.isEmpty();
        spec.reviewPrefix = text;
        spec.reviewSuffix = text;
        // The id uses n after this panel's findings, so ids run p30, p60 and so on.
        panels.append(PanelDefinition(QStringLiteral("p%1").arg(n), text, std::nullopt, {},
                                      PanelDefinition::interactiveKind, spec));
    }
    // An assessment with nothing set, and one that is only a list of items.
    panels.append(PanelDefinition(QStringLiteral("e"), QStringLiteral("E"), std::nullopt, {},
                                  PanelDefinition::interactiveKind, InteractivePanelSpec{}));

    // A tree of all panels, built alongside the loop, so the encoded file can be compared to it at
    // the end.
    Json array = Json::array();
    for (const PanelDefinition& panel : panels) {
        array.push_back(panel.toJson());
        json::Writer writer(2);
        // Dereferencing is fine here because every panel in the list was built with an assessment,
        // including the empty one.
        panel.interactiveSpec()->write(writer);
        // The streamed bytes must equal the dump of the same spec's tree exactly.
        EXPECT_EQ(writer.take().toStdString(), json::dump(panel.interactiveSpec()->toJson()).toStdString());
    }
    // The whole file must equal the dump of the array of panel trees.
    EXPECT_EQ(PanelsFile::encode(panels).toStdString(), json::dump(array).toStdString());
}
