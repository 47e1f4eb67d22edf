/*
 * Tests how interactive assessment specifications are read and written. Fixture files from the
 * test data directory are decoded with PanelsFile::decode and written back with encode, and must
 * give their expected form and then stay fixed under a second pass. Small specs go through
 * json::parse and InteractivePanelSpec::fromJson to check older keys and their precedence,
 * defaults, the keys always written, refusals with JsonError, and 64-bit whole numbers. Further
 * tests cover threshold ids, the operator table and its parsing, copyWith, and isUnchangedCopyOf,
 * on which the views rely to decide whether to rebuild.
 */
#include "models/interactive_panel_spec.h"
#include "services/panels_file.h"
#include "utils/uuid.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using namespace qb;
using json::Json;

namespace {

// The path is QB_TEST_DATA_DIR followed by "/panels/" and the name. A failed open is only an
// expectation, so the test goes on with empty bytes and the comparisons that follow fail as well.
QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(QB_TEST_DATA_DIR "/panels/") + QString::fromUtf8(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

InteractivePanelSpec spec(const char* text)
{
    // Both steps may throw json::JsonError; UnreadableSpecifications relies on that exception
    // type.
    return InteractivePanelSpec::fromJson(json::parse(text));
}

} // namespace

TEST(PanelsFileFormat, FixturesRoundTripToTheirWrittenForm)
{
    struct Case
    {
        const char* input;
        const char* expected;
    };
    // The first fixture is its own expected output, so it must already be in written form. The
    // other two are expected to be rewritten: older keys replaced, and unknown keys as the
    // expected file shows.
    const Case cases[] = {
        {"interactive_full.json", "interactive_full.json"},
        {"legacy_keys.json", "legacy_keys.expected.json"},
        {"unknown_keys.json", "unknown_keys.expected.json"},
    };
    for (const Case& c : cases) {
        const PanelsFile::Contents contents = PanelsFile::decode(fixture(c.input));
        // A skipped panel would make the comparison pass on fewer panels, so skips are ruled out
        // first.
        EXPECT_EQ(contents.skippedCount, 0) << c.input;
        const QByteArray written = PanelsFile::encode(contents.panels);
        EXPECT_EQ(written.toStdString(), fixture(c.expected).toStdString()) << c.input;
        // Writing what was written changes nothing.
        EXPECT_EQ(PanelsFile::encode(PanelsFile::decode(written).panels), written) << c.input;
    }
}

TEST(InteractivePanelSpec, ReadsTheFullFixture)
{
    const PanelsFile::Contents contents = PanelsFile::decode(fixture("interactive_full.json"));
    // The first panel is not checked; the assessment is in the second.
    ASSERT_EQ(contents.panels.size(), 2);
    const PanelDefinition& panel = contents.panels[1];
    ASSERT_TRUE(panel.isInteractive());
    const InteractivePanelSpec& s = *panel.interactiveSpec();
    // Of the nine items, five are findings (checked below). The rest include a heading at 0 and a
    // break at 3.
    ASSERT_EQ(s.items.size(), 9);
    EXPECT_EQ(s.items[0].as<SectionHeadingItem>()->title, "Upper limbs");
    EXPECT_EQ(s.items[3].id(), "b1");
    EXPECT_EQ(s.items[1].id(), "f1");

    const QList<InteractiveFinding> findings = s.findings();
    ASSERT_EQ(findings.size(), 5);
    EXPECT_EQ(findings[1].input.as<GradedBySideInput>()->failureTypes[1].weight, 2);
    // Together with the next check, this shows that an absent failingAnswer and an explicit false
    // are read as different states.
    EXPECT_FALSE(findings[2].input.as<YesNoInput>()->failingAnswer.has_value());
    EXPECT_EQ(findings[3].input.as<YesNoInput>()->failingAnswer, false);
    const auto& grip = findings[4];
    ASSERT_TRUE(grip.gradedResponses.has_value());
    // File order, not sorted.
    EXPECT_EQ((*grip.gradedResponses)[0].first, "2");
    EXPECT_EQ((*grip.gradedResponses)[2].second.imageData, QStringLiteral("aGVsbG8="));
    EXPECT_EQ(grip.imageSize, InteractiveImageSize::large);
    EXPECT_EQ(s.totalThresholds[0].op, NumericOperator::greaterThan);
    EXPECT_EQ(s.categoryThresholds[0].op, NumericOperator::notEqualTo);
    // The path was read as an empty string, while the data is absent altogether; the two are
    // distinct.
    EXPECT_EQ(s.referenceImagePath, QString(""));
    EXPECT_FALSE(s.referenceImageData.has_value());
}

TEST(InteractivePanelSpec, OlderThresholdKeysAndPrecedence)
{
    // The older bare number 3 becomes one threshold ">= 3" with no label.
    const InteractivePanelSpec legacy = spec(R"({"criticalFailThreshold":3})");
    ASSERT_EQ(legacy.criticalThresholds.size(), 1);
    EXPECT_EQ(legacy.criticalThresholds[0].op, NumericOperator::greaterThanOrEqual);
    EXPECT_EQ(legacy.criticalThresholds[0].value, 3.0);
    EXPECT_TRUE(legacy.criticalThresholds[0].label.isEmpty());
    // It is written under the new list key, with the value as the real 3.0 and the empty label
    // left out.
    EXPECT_EQ(json::dump(legacy.toJson()["criticalThresholds"]).toStdString(),
              "[\n  {\n    \"op\": \">=\",\n    \"value\": 3.0\n  }\n]");

    // A critical list that is present, even if empty, wins over both older critical keys. With no
    // total list present, the totalThreshold object wins over totalFailThreshold, which is why the
    // op is "<".
    const InteractivePanelSpec listWins =
        spec(R"({"criticalThresholds":[],"criticalThreshold":{"op":"<","value":1},"criticalFailThreshold":3,
                 "totalFailThreshold":2,"totalThreshold":{"op":"<","value":1}})");
    EXPECT_TRUE(listWins.criticalThresholds.isEmpty());
    // An empty threshold list is not written at all.
    EXPECT_FALSE(listWins.toJson().contains("criticalThresholds"));
    ASSERT_EQ(listWins.totalThresholds.size(), 1);
    EXPECT_EQ(listWins.totalThresholds[0].op, NumericOperator::lessThan);

    // Wrongly typed threshold keys fall through instead of failing.
    const InteractivePanelSpec fallThrough =
        spec(R"({"totalThresholds":"x","totalThreshold":5,"totalFailThreshold":4})");
    // "x" is not a list and 5 is not an object, so both are skipped and totalFailThreshold 4
    // supplies the one threshold.
    ASSERT_EQ(fallThrough.totalThresholds.size(), 1);
    EXPECT_EQ(fallThrough.totalThresholds[0].value, 4.0);
}

TEST(InteractivePanelSpec, DefaultsAndAlwaysWrittenKeys)
{
    const InteractivePanelSpec fromFile = spec("{}");
    // A spec read from a file defaults displayVisualSummary to true, but a constructed one
    // defaults it to false.
    EXPECT_TRUE(fromFile.displayVisualSummary);
    EXPECT_FALSE(InteractivePanelSpec{}.displayVisualSummary);
    // Even an empty spec writes these three keys, in this order.
    EXPECT_EQ(json::dump(InteractivePanelSpec{}.toJson()).toStdString(),
              "{\n  \"items\": [],\n  \"displayVisualSummary\": false,\n  \"hideValues\": false\n}");

    const InteractivePanelSpec empties =
        spec(R"({"categoryOrder":[],"displayBars":[],"attributionText":""})");
    // Empty lists and an empty text that were given are kept and written, not dropped.
    const Json out = empties.toJson();
    EXPECT_EQ(out["categoryOrder"], Json::array());
    EXPECT_EQ(out["displayBars"], Json::array());
    EXPECT_EQ(out["attributionText"], "");

    const InteractivePanelSpec heading = spec(R"({"items":[{"sectionHeading":{"id":"h"}}]})");
    // A heading without a title reads and writes as an empty title.
    EXPECT_EQ(heading.toJson()["items"][0]["sectionHeading"]["title"], "");

    // A bare finding object in "items" and an object with none of the item keys.
    const InteractivePanelSpec bare = spec(R"({"items":[{"id":"f","testName":"T"}]})");
    // An item with none of the item keys is read as a bare finding. Its includeInOutput defaults
    // to true and its input to side select.
    ASSERT_NE(bare.items[0].as<FindingItem>(), nullptr);
    EXPECT_TRUE(bare.items[0].as<FindingItem>()->finding.includeInOutput);
    EXPECT_NE(bare.items[0].as<FindingItem>()->finding.input.as<SideSelectInput>(), nullptr);
}

TEST(InteractivePanelSpec, UnreadableSpecifications)
{
    // Each text must throw JsonError: missing ids or names, wrong types, unknown item shapes,
    // thresholds without op, value or category, bars without label, and a graded input missing
    // maxAttempts or failureTypes or a failure type's weight.
    const char* cases[] = {
        R"({"items":[{"finding":{"id":"f","testName":"T","input":null}}]})",
        R"({"items":[{"finding":{"id":"f","testName":"T","input":"numeric"}}]})",
        R"({"items":[{"finding":{"testName":"T"}}]})",
        R"({"items":[{"finding":{"id":"f"}}]})",
        R"({"items":[{"sectionBreak":{}}]})",
        R"({"items":[{"image":{"id":"i","imagePath":3}}]})",
        R"({"items":[7]})",
        R"({"criticalThresholds":[{"value":1}]})",
        R"({"criticalThresholds":[{"op":">","value":"1"}]})",
        R"({"categoryThresholds":[{"op":">","value":1}]})",
        R"({"displayBars":[{"sourceCategories":["a"]}]})",
        R"({"displayBars":[{"label":"x","sourceCategories":[1]}]})",
        R"({"findings":{}})",
        R"({"categoryOrder":"a"})",
        R"({"hideValues":"yes"})",
        R"({"reviewPrefix":1})",
        R"({"items":[{"id":"f","testName":"T","implications":[{"rule":"sameSide"}]}]})",
        R"({"items":[{"id":"f","testName":"T","input":{"gradedBySide":{"maxAttempts":2}}}]})",
        R"({"items":[{"id":"f","testName":"T","input":{"gradedBySide":{"failureTypes":[]}}}]})",
        R"({"items":[{"id":"f","testName":"T","input":{"gradedBySide":{"maxAttempts":1,"failureTypes":[{"id":"a","label":"b"}]}}}]})",
        R"({"items":[{"id":"f","testName":"T","input":{"yesNo":{"failingAnswer":"no"}}}]})",
        R"({"items":[{"id":"f","testName":"T","gradedResponses":{"1":5}}]})",
        R"({"items":[{"id":"f","testName":"T","isCritical":1}]})",
        R"({"items":[{"id":"f","testName":"T","imageSize":2}]})",
    };
    for (const char* text : cases) {
        EXPECT_THROW(spec(text), json::JsonError) << text;
    }
}

TEST(InteractivePanelSpec, InputsAndResponses)
{
    // Each finding checks one rule for inputs, older keys or number conversion, indexed a to h.
    const InteractivePanelSpec s = spec(R"({"items":[
        {"id":"a","testName":"A","input":{"numeric":{"thresholds":[],"flagIfAtOrBelow":1}}},
        {"id":"b","testName":"B","input":{"numeric":{}}},
        {"id":"c","testName":"C","input":{"gradedBySide":{"maxAttempts":2.9,"failureTypes":[]}}},
        {"id":"d","testName":"D","input":{"unknownKind":{}}},
        {"id":"e","testName":"E","input":{"yesNo":{"failingAnswer":true}, "numeric":{}}},
        {"id":"f","testName":"F","gradedResponses":null,"gradedImages":{"0":"zero.png"}},
        {"id":"g","testName":"G","input":{"gradedBySide":{"maxAttempts":1e300,"failureTypes":[]}}},
        {"id":"h","testName":"H","implications":[{"category":"x","weight":1}]}
    ]})");
    const QList<InteractiveFinding> f = s.findings();
    // flagIfAtOrBelow 1 is added to the empty list as one "<=" threshold.
    ASSERT_EQ(f[0].input.as<NumericInput>()->thresholds.size(), 1);
    EXPECT_EQ(f[0].input.as<NumericInput>()->thresholds[0].op, NumericOperator::lessThanOrEqual);
    EXPECT_TRUE(f[1].input.as<NumericInput>()->thresholds.isEmpty());
    // maxAttempts 2.9 is truncated to 2.
    EXPECT_EQ(f[2].input.as<GradedBySideInput>()->maxAttempts, 2);
    // An unknown input kind falls back to side select instead of failing.
    EXPECT_NE(f[3].input.as<SideSelectInput>(), nullptr);
    // When yesNo and numeric are both present, the yesNo input is taken.
    EXPECT_EQ(f[4].input.as<YesNoInput>()->failingAnswer, true);
    ASSERT_TRUE(f[5].gradedResponses.has_value());
    // A null gradedResponses falls through to the older gradedImages. A bare path becomes a
    // response whose imagePath alone is set.
    EXPECT_EQ((*f[5].gradedResponses)[0].second.imagePath, "zero.png");
    // It is written back under the new key as an object holding only imagePath.
    EXPECT_EQ(f[5].toJson()["gradedResponses"]["0"], Json({{"imagePath", "zero.png"}}));
    // 1e300 saturates to the largest qint64.
    EXPECT_EQ(f[6].input.as<GradedBySideInput>()->maxAttempts, std::numeric_limits<qint64>::max());
    // An implication without a weight is written without one.
    EXPECT_FALSE(f[7].toJson()["implications"][0].contains("weight"));
}

// Weights and attempt counts beyond 32 bits are read and written back as the file holds them;
// only what lies beyond 64 bits saturates.
TEST(InteractivePanelSpec, WholeNumbersKeepSixtyFourBits)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    struct Case
    {
        const char* number;
        qint64 read;
        Json written;
    };
    // The values 2^64 - 1 and ±1e300 saturate to the qint64 bounds, and 3000000000.9 is truncated.
    // The others are kept exactly, including 9007199254740993, which a double cannot hold.
    const Case cases[] = {
        {"3000000000", 3000000000LL, Json(3000000000LL)},
        {"-3000000000", -3000000000LL, Json(-3000000000LL)},
        {"9007199254740993", 9007199254740993LL, Json(9007199254740993LL)},
        {"9223372036854775807", kMax, Json(kMax)},
        {"18446744073709551615", kMax, Json(kMax)},
        {"3000000000.9", 3000000000LL, Json(3000000000LL)},
        {"1e300", kMax, Json(kMax)},
        {"-1e300", kMin, Json(kMin)},
    };
    for (const Case& c : cases) {
        // The same number fills all three %1 places, so one case checks maxAttempts, a failure
        // type's weight and an implication's weight together.
        const QString text = QStringLiteral(R"({"items":[{"id":"g","testName":"G",
            "implications":[{"category":"A","weight":%1}],
            "input":{"gradedBySide":{"maxAttempts":%1,"failureTypes":[{"id":"t","label":"T","weight":%1}]}}}]})")
                                 .arg(QLatin1String(c.number));
        const InteractiveFinding f = spec(text.toUtf8().constData()).findings().at(0);
        const auto* graded = f.input.as<GradedBySideInput>();
        ASSERT_TRUE(graded) << c.number;
        EXPECT_EQ(graded->maxAttempts, c.read) << c.number;
        EXPECT_EQ(graded->failureTypes.at(0).weight, c.read) << c.number;
        EXPECT_EQ(f.implications.at(0).weight, c.read) << c.number;
        const Json written = f.toJson();
        EXPECT_EQ(written["input"]["gradedBySide"]["maxAttempts"], c.written) << c.number;
        EXPECT_EQ(written["input"]["gradedBySide"]["failureTypes"][0]["weight"], c.written) << c.number;
        EXPECT_EQ(written["implications"][0]["weight"], c.written) << c.number;
        // The dump must equal the decimal digits of the value read. That means an integer with no
        // fraction, unlike threshold values, which are written as reals such as 3.0.
        EXPECT_EQ(json::dump(written["implications"][0]["weight"]),
                  QByteArray(std::to_string(c.read).c_str()));
    }
}

TEST(NumericThreshold, IdsAreFreshAndNeverWritten)
{
    // "~" is not a known operator, and the file's id is ignored.
    const Json t = json::parse(R"({"op":"~","value":2,"id":"from-file"})");
    const NumericThreshold a = NumericThreshold::fromJson(t);
    const NumericThreshold b = NumericThreshold::fromJson(t);
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(a.id, "from-file");
    // Checked with isCanonicalUuid, so the drawn id must be in canonical form.
    EXPECT_TRUE(isCanonicalUuid(a.id));
    EXPECT_EQ(a.op, NumericOperator::greaterThanOrEqual);
    // The unknown operator reads as ">=", and the id is never written.
    EXPECT_EQ(a.toJson(), Json({{"op", ">="}, {"value", 2.0}}));
    // An id given to the constructor is kept as it stands.
    EXPECT_EQ(NumericThreshold(NumericOperator::lessThan, 1, QStringLiteral("keep")).id, "keep");
}

TEST(NumericOperator, EvaluateTable)
{
    // A comparison with NaN is false for every operator except "!=", which is true.
    const double nan = std::nan("");
    struct Case
    {
        NumericOperator::Value op;
        double x;
        double value;
        bool expected;
    };
    const Case cases[] = {
        {NumericOperator::equalTo, 2, 2, true},
        {NumericOperator::equalTo, nan, nan, false},
        {NumericOperator::notEqualTo, 2, 2, false},
        {NumericOperator::notEqualTo, nan, 2, true},
        {NumericOperator::lessThan, 1, 2, true},
        {NumericOperator::lessThan, nan, 2, false},
        {NumericOperator::lessThanOrEqual, 2, 2, true},
        {NumericOperator::greaterThan, 2, 2, false},
        {NumericOperator::greaterThanOrEqual, 2, 2, true},
        {NumericOperator::greaterThanOrEqual, 2, nan, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumericOperator::evaluate(c.op, c.x, c.value), c.expected)
            << NumericOperator::symbol(c.op).toStdString() << " " << c.x << " " << c.value;
    }
    // Each of the six symbols must survive fromSymbol and then symbol unchanged.
    for (const char* symbol : {"==", "!=", "<", "<=", ">", ">="}) {
        EXPECT_EQ(NumericOperator::symbol(NumericOperator::fromSymbol(symbol)), symbol);
    }
    // " >" with a leading space is not recognized and falls back to ">=", the same default as "~"
    // above.
    EXPECT_EQ(NumericOperator::fromSymbol(" >"), NumericOperator::greaterThanOrEqual);
    // Matching is case sensitive, so "OppositeSide" falls back to sameSide.
    EXPECT_EQ(InteractiveSideRule::fromString("OppositeSide"), InteractiveSideRule::sameSide);
    EXPECT_EQ(interactiveSideLabel(InteractiveSide::right), "R");
}

TEST(InteractivePanelSpec, CopyWithKeepsFileOnlyFieldsAndClears)
{
    const InteractivePanelSpec s = spec(
        R"({"categoryOrder":["a"],"displayBars":[],"categoryThresholds":[{"category":"c","op":">","value":1}],
            "referenceImagePath":"r.png","referenceImageData":"AA==","attributionText":"x","reviewPrefix":"p"})");
    // hideValues and reviewSuffix are set; attributionText given as nullopt is cleared;
    // reviewPrefix is kept. Fields copyWith has no parameter for, such as categoryOrder,
    // categoryThresholds and the reference image, must come through unchanged.
    const InteractivePanelSpec c =
        s.copyWith({.hideValues = true, .attributionText = std::nullopt, .reviewSuffix = "s"});
    EXPECT_TRUE(c.hideValues);
    EXPECT_FALSE(c.attributionText.has_value());
    EXPECT_EQ(c.reviewPrefix, QStringLiteral("p"));
    EXPECT_EQ(c.reviewSuffix, QStringLiteral("s"));
    EXPECT_EQ(c.categoryOrder, QList<QString>{"a"});
    EXPECT_EQ(c.categoryThresholds.size(), 1);
    EXPECT_EQ(c.referenceImageData, QStringLiteral("AA=="));

    const ImageItem image{"i", QStringLiteral("a.png"), QStringLiteral("data")};
    // With no argument, the image keeps its path. With a path, only the path changes and the data
    // stays.
    EXPECT_EQ(image.copyWith().imagePath, QStringLiteral("a.png"));
    EXPECT_EQ(image.copyWith("b.png").imagePath, QStringLiteral("b.png"));
    EXPECT_EQ(image.copyWith("b.png").imageData, QStringLiteral("data"));
    // copyWith(false) on a finding sets includeInOutput to false.
    EXPECT_FALSE(InteractiveFinding{}.copyWith(false).includeInOutput);
}

// The views keep the panel they show and rebuild their rows only when this says it changed: a
// field it misses leaves them showing what that field held before.
TEST(InteractivePanelSpec, EveryChangedFieldTellsACopyFromTheOriginal)
{
    const InteractivePanelSpec original = spec(
        R"({"items":[{"sectionHeading":{"id":"h","title":"Reflexes"}},{"sectionBreak":{"id":"b"}}],
            "categoryOrder":["Motor"],"displayBars":[{"label":"Motor"}],
            "criticalThresholds":[{"op":">=","value":2}],"totalThresholds":[{"op":">","value":3}],
            "categoryThresholds":[{"category":"Motor","op":">","value":1}],"attributionText":"Source",
            "referenceImagePath":"r.png","referenceImageData":"AA==","displayVisualSummary":false,
            "hideValues":false,"reviewPrefix":"Before","reviewSuffix":"After"})");
    // A plain copy and copyWith({}) both count as unchanged copies of the original.
    const InteractivePanelSpec copy = original;
    EXPECT_TRUE(copy.isUnchangedCopyOf(original));
    EXPECT_TRUE(original.copyWith({}).isUnchangedCopyOf(original));
    // The same content read again is another panel to the views.
    EXPECT_FALSE(spec(json::dump(original.toJson()).constData()).isUnchangedCopyOf(original));

    // One field changed in each, the way an edit changes it: on a copy of the shown panel.
    std::vector<std::pair<const char*, InteractivePanelSpec>> changes;
    // Each call appends a copy of the original and returns a reference to it. The reference is
    // used at once, before the next emplace_back can reallocate the vector.
    auto change = [&](const char* field) -> InteractivePanelSpec& {
        return changes.emplace_back(field, original).second;
    };
    change("items").items.removeLast();
    change("categoryOrder").categoryOrder->append("Sensory");
    change("categoryOrder absent").categoryOrder.reset();
    (*change("displayBars").displayBars)[0].label = "Other";
    change("criticalThresholds").criticalThresholds[0].value = 5;
    change("totalThresholds").totalThresholds.clear();
    change("categoryThresholds").categoryThresholds[0].value = 4;
    change("attributionText").attributionText.reset();
    change("referenceImagePath").referenceImagePath = "other.png";
    change("referenceImageData").referenceImageData.reset();
    change("displayVisualSummary").displayVisualSummary = true;
    change("hideValues").hideValues = true;
    change("includeDescription").includeDescription = true;
    change("includeRationaleInReview").includeRationaleInReview = true;
    change("reviewPrefix").reviewPrefix = "Changed";
    change("reviewSuffix").reviewSuffix.reset();
    // Each change is checked in both directions, so the comparison cannot depend on which side is
    // the copy.
    for (const auto& [field, changed] : changes) {
        EXPECT_FALSE(changed.isUnchangedCopyOf(original)) << field;
        EXPECT_FALSE(original.isUnchangedCopyOf(changed)) << field;
    }

    // An absent list and an empty one may both have no storage; they still differ.
    const InteractivePanelSpec bare = spec("{}");
    InteractivePanelSpec emptyBars = bare;
    emptyBars.displayBars = QList<DisplayBarSpec>();
    InteractivePanelSpec emptyOrder = bare;
    emptyOrder.categoryOrder = QList<QString>();
    EXPECT_FALSE(emptyBars.isUnchangedCopyOf(bare));
    EXPECT_FALSE(emptyOrder.isUnchangedCopyOf(bare));
    // A copy of a spec whose list is set but empty still counts as an unchanged copy.
    EXPECT_TRUE(InteractivePanelSpec(emptyBars).isUnchangedCopyOf(emptyBars));
}
