/*
 * Checks the findings store, which keeps the answers to an interactive panel's findings and
 * derives scores, side balances, category groups, threshold labels and scroll targets from them.
 * Specifications are written as JSON text, parsed by specFrom and loaded with loadPanel. Small
 * helpers render each derived view as one line of text, so a table of cases can compare the result
 * with a single string. Further tests cover non-finite thresholds, the store without a
 * specification, the rules for when answers are kept or dropped and when a change notifies, the
 * parsing of score keys, a ten-thousand-finding specification, and the search for the next finding
 * to scroll to.
 */
#include "stores/interactive_findings_store.h"
#include "utils/json.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace qb;

namespace {

// Short names for the two sides, which interactiveSideLabel prints as L and R in the expected
// strings.
constexpr auto L = InteractiveSide::left;
constexpr auto R = InteractiveSide::right;

InteractivePanelSpec specFrom(const char* text)
{
    return InteractivePanelSpec::fromJson(json::parse(text));
}

// One "label left/right" entry per displayed balance, joined with commas, e.g. "A 0/2, B 0/0".
QString balances(const InteractiveFindingsNotifier& s)
{
    QStringList out;
    for (const CategoryBalance& b : s.displayedBalances()) {
        out.append(QStringLiteral("%1 %2/%3").arg(b.label).arg(b.left).arg(b.right));
    }
    return out.join(QStringLiteral(", "));
}

// Each contribution as id, answered side, ">", category, ":", the side it counts on, and then its
// weight; e.g. "side L>A:R 2" for an opposite-side implication of weight 2 answered on the left.
QString contributions(const InteractiveFindingsNotifier& s)
{
    QStringList out;
    for (const ScoredContribution& c : s.scoredContributions()) {
        out.append(QStringLiteral("%1 %2>%3:%4 %5")
                       .arg(c.finding.id, interactiveSideLabel(c.side), c.category,
                            interactiveSideLabel(c.impliedSide))
                       .arg(c.weight));
    }
    return out.join(QStringLiteral(", "));
}

// Each group prints as category[ids]; the trailing group of findings with no listed category
// prints with an empty name, as in "[c none]".
QString groups(const InteractiveFindingsNotifier& s)
{
    QStringList out;
    for (const FindingGroup& g : s.findingsByCategory()) {
        QStringList ids;
        for (const InteractiveFinding& f : g.findings) {
            ids.append(f.id);
        }
        out.append(g.category + QLatin1Char('[') + ids.join(QLatin1Char(' ')) + QLatin1Char(']'));
    }
    return out.join(QStringLiteral(", "));
}

// QMap walks its keys in sorted order, so the text is stable, e.g. "Cat1=2 Cat2=1"; an empty map
// gives an empty string.
QString counts(const QMap<QString, int>& map)
{
    QStringList out;
    for (auto it = map.begin(); it != map.end(); ++it) {
        out.append(QStringLiteral("%1=%2").arg(it.key()).arg(it.value()));
    }
    return out.join(QLatin1Char(' '));
}

QString label(const std::optional<QString>& text)
{
    return text.value_or(QStringLiteral("<none>"));
}

// Findings of every kind, two finding categories, two implication categories.
const char* const kMixed = R"({"items":[
  {"finding":{"id":"side","testName":"Drift","input":{"sideSelect":true},
     "implications":[{"category":"A","rule":"oppositeSide","weight":2}]}},
  {"finding":{"id":"graded","testName":"Taps","input":{"gradedBySide":{"maxAttempts":3,
     "failureTypes":[{"id":"miss","label":"Miss","weight":2},{"id":"slow","label":"Slow","weight":1}]}},
     "implications":[{"category":"B","weight":3}]}},
  {"finding":{"id":"yn","testName":"Reflex","input":{"yesNo":{"failingAnswer":null}},
     "implications":[{"category":"B","rule":"oppositeSide"}],"category":"Cat1","isCritical":true}},
  {"finding":{"id":"ynNo","testName":"Gait","input":{"yesNo":{"failingAnswer":false}},"category":"Cat1"}},
  {"finding":{"id":"num","testName":"Grip","input":{"numeric":{"thresholds":[{"op":">=","value":2}]}},
     "implications":[{"category":"A"}],"category":"Cat2","isCritical":true,
     "gradedResponses":{"0":"","1":"","2":"","3":""}}},
  {"finding":{"id":"rev","testName":"Tone","input":{"numeric":{}},"reverseScore":true,
     "gradedResponses":{"0":"","1":"","2":"","3":""}}},
  {"finding":{"id":"stepper","testName":"Count","input":{"numeric":{}}}},
  {"finding":{"id":"excluded","testName":"Skip","input":{"numeric":{"thresholds":[{"op":">","value":0}]}},
     "includeInOutput":false,"implications":[{"category":"A"}],"category":"Cat2","isCritical":true,
     "gradedResponses":{"5":""}}}
],"displayVisualSummary":true})";

// One scoring check: the spec is loaded into a fresh store, answered, and the probe's text is
// compared with expected.
struct Case
{
    const char* name;
    const char* spec;
    std::function<void(InteractiveFindingsNotifier&)> answer;
    std::function<QString(const InteractiveFindingsNotifier&)> probe;
    QString expected;
};

} // namespace

TEST(InteractiveFindingsScoring, EveryRuleOnSmallSpecifications)
{
    using Store = InteractiveFindingsNotifier;
    const Case cases[] = {
        {"opposite-side implication answered left counts on the right", kMixed,
         [](Store& s) { s.setSelection("side", L); }, contributions, "side L>A:R 2"},
        {"balance of that category", kMixed, [](Store& s) { s.setSelection("side", L); }, balances,
         "A 0/2, B 0/0"},
        {"graded count: failure weight x implication weight x count", kMixed,
         [](Store& s) { s.setGradedCount("graded", L, "miss", 2); }, contributions, "graded L>B:L 12"},
        {"graded counts: left before right, failure types in order", kMixed,
         [](Store& s) {
             // Each count multiplies failure weight by implication weight 3: R miss 1 gives
             // 2×3×1=6, L slow 1 gives 1×3×1=3, R slow 3 gives 1×3×3=9. The contributions list the
             // left side first, then the right in failure-type order, which gives 3, 6, 9.
             s.setGradedCount("graded", R, "miss", 1);
             s.setGradedCount("graded", L, "slow", 1);
             s.setGradedCount("graded", R, "slow", 3);
         },
         contributions, "graded L>B:L 3, graded R>B:R 6, graded R>B:R 9"},
        {"yes/no without failing answer fails on no, counts right", kMixed,
         [](Store& s) { s.setYesNo("yn", false); }, contributions, "yn R>B:L 1"},
        {"yes/no without failing answer is counted and flagged", kMixed,
         [](Store& s) { s.setYesNo("yn", false); },
         [](const Store& s) -> QString {
             return QStringLiteral("%1 %2").arg(s.yesNoFailCount()).arg(counts(s.categoryFlaggedCounts()));
         },
         "1 Cat1=1"},
        {"yes/no with failing answer no passes on yes", kMixed, [](Store& s) { s.setYesNo("ynNo", true); },
         [](const Store& s) -> QString { return QString::number(s.yesNoFailCount()); }, "0"},
        {"numeric below its threshold gives no contribution", kMixed,
         [](Store& s) { s.setNumeric("num", 1); }, contributions, ""},
        {"numeric at its threshold contributes on the right", kMixed,
         [](Store& s) { s.setNumeric("num", 2); }, contributions, "num R>A:R 1"},
        {"a finding left out of the output still adds to the bars", kMixed,
         [](Store& s) { s.setNumeric("excluded", 5); }, balances, "A 0/1, B 0/0"},
        {"a finding left out of the output adds to no score or tally", kMixed,
         [](Store& s) { s.setNumeric("excluded", 5); },
         [](const Store& s) -> QString {
             return QStringLiteral("%1 %2 [%3] %4")
                 .arg(s.totalScore())
                 .arg(s.flaggedCriticalNumeric().size())
                 .arg(counts(s.categoryFlaggedCounts()))
                 .arg(counts(s.categoryTotalCounts()));
         },
         "0 0 [] Cat1=2 Cat2=1"},
        {"reverse score with keys 0..3 answered 1 scores 2", kMixed, [](Store& s) { s.setNumeric("rev", 1); },
         [](const Store& s) -> QString { return QString::number(s.totalScore()); }, "2"},
        {"stepper answers add to the total, not to the maximum", kMixed,
         [](Store& s) {
             // The maximum of 6 is the highest key of num and of rev, 3 each; stepper has no keys
             // and the excluded finding's key 5 is not counted. The total is 3+1=4, and two of the
             // three numeric findings in the output are answered.
             s.setNumeric("stepper", 3);
             s.setNumeric("num", 1);
         },
         [](const Store& s) -> QString {
             return QStringLiteral("%1/%2 %3 of %4")
                 .arg(s.totalScore())
                 .arg(s.maxTotalScore())
                 .arg(s.answeredNumericCount())
                 .arg(s.totalNumericCount());
         },
         "4/6 2 of 3"},
        {"critical numeric above 0 without a matching threshold: critical, not tallied", kMixed,
         [](Store& s) { s.setNumeric("num", 1); },
         [](const Store& s) -> QString {
             // Grip at 1 is above 0, so it is listed as critical; but 1 misses its >=2 threshold,
             // so no category is flagged and the text after "|" is empty.
             QStringList names;
             for (const auto& f : s.flaggedCriticalNumeric()) {
                 names.append(QStringLiteral("%1=%2").arg(f.testName).arg(f.score));
             }
             return names.join(',') + QLatin1Char('|') + counts(s.categoryFlaggedCounts());
         },
         "Grip=1|"},
        {"critical yes/no that fails is listed", kMixed, [](Store& s) { s.setYesNo("yn", true); },
         [](const Store& s) -> QString { return s.flaggedCriticalYesNo().join(','); }, "Reflex"},
        {"keys 1.5 and 2: highest whole key 2, answer 1.5 counts 1.5",
         R"({"items":[{"finding":{"id":"n","testName":"N","input":{"numeric":{}},
             "gradedResponses":{"1.5":"","2":""}}}]})",
         [](Store& s) { s.setNumeric("n", 1.5); },
         [](const Store& s) -> QString {
             // Both keys are read as numbers, but only 2 is whole, so the maximum is 2 while the
             // answer 1.5 counts in full.
             return QStringLiteral("%1/%2").arg(s.totalScore()).arg(s.maxTotalScore());
         },
         "1.5/2"},
        {"an empty set of graded responses is none: no maximum, no reverse scoring",
         R"({"items":[{"finding":{"id":"n","testName":"N","input":{"numeric":{}},"reverseScore":true,
             "gradedResponses":{}}}]})",
         [](Store& s) { s.setNumeric("n", 2); },
         [](const Store& s) -> QString {
             // An empty key set gives a maximum of 0 and turns reverse scoring off, so the answer
             // 2 scores 2.
             return QStringLiteral("%1/%2").arg(s.totalScore()).arg(s.maxTotalScore());
         },
         "2/0"},
        {"total thresholds: the highest matching value wins",
         R"({"items":[{"finding":{"id":"n","testName":"N","input":{"numeric":{}}}}],
             "totalThresholds":[{"op":">=","value":5,"label":"five"},{"op":">=","value":10,"label":"ten"},
                                {"op":">=","value":11,"label":"eleven"},{"op":">=","value":12}]})",
         [](Store& s) { s.setNumeric("n", 12); },
         [](const Store& s) -> QString { return label(s.matchedTotalLabel()); }, "eleven"},
        {"total thresholds: equal values give the first, an empty label never wins",
         R"({"items":[{"finding":{"id":"n","testName":"N","input":{"numeric":{}}}}],
             "totalThresholds":[{"op":">=","value":5},{"op":">=","value":5,"label":"first"},
                                {"op":">=","value":5,"label":"second"}]})",
         [](Store& s) { s.setNumeric("n", 6); },
         [](const Store& s) -> QString { return label(s.matchedTotalLabel()); }, "first"},
        {"critical threshold on flagged critical items of both kinds", kMixed,
         [](Store& s) {
             s.setYesNo("yn", true);
             s.setNumeric("num", 3);
         },
         [](const Store& s) -> QString {
             // Copies the loaded spec, adds a critical threshold of >=2, and answers a fresh store
             // the same way. Reflex and Grip at 3 are the two flagged critical items the earlier
             // cases list, and a count of 2 meets the threshold.
             auto spec = *s.state().spec;
             spec.criticalThresholds = {NumericThreshold(NumericOperator::greaterThanOrEqual, 2, {}, "two")};
             Store copy;
             copy.loadPanel("p", "t", spec);
             copy.setYesNo("yn", true);
             copy.setNumeric("num", 3);
             return label(copy.matchedCriticalLabel());
         },
         "two"},
        {"category thresholds only of their category",
         R"({"items":[{"finding":{"id":"y","testName":"Y","input":{"yesNo":{}},"category":"C"}}],
             "categoryThresholds":[{"category":"D","op":">=","value":1,"label":"other"},
                                   {"category":"C","op":">=","value":1,"label":"one"}]})",
         [](Store& s) { s.setYesNo("y", true); },
         [](const Store& s) -> QString {
             return label(s.matchedCategoryLabel("C", 1)) + label(s.matchedCategoryLabel("C", 0));
         },
         "one<none>"},
        {"category order: listed ones in its order, others to the trailing group",
         R"({"categoryOrder":["B","A","B","Z"],"items":[
             {"finding":{"id":"a","testName":"a","implications":[{"category":"A"}]}},
             {"finding":{"id":"c","testName":"c","implications":[{"category":"C"},{"category":"B"}]}},
             {"finding":{"id":"none","testName":"none"}},
             {"finding":{"id":"b","testName":"b","implications":[{"category":"B"}]}}]})",
         [](Store&) {},
         [](const Store& s) -> QString {
             // The duplicate B is listed once, and Z, which no finding uses, does not appear.
             // Finding c starts with C, which is not listed, so it falls into the trailing group
             // even though it also implies B.
             return s.activeCategories().join(',') + QLatin1Char(' ') + groups(s);
         },
         "B,A B[b], A[a], [c none]"},
        {"without an order: first seen; a category nobody starts with has an empty group",
         R"({"items":[
             {"finding":{"id":"a","testName":"a","implications":[{"category":"A"},{"category":"X"}]}},
             {"finding":{"id":"b","testName":"b","implications":[{"category":"B"}]}}]})",
         [](Store&) {}, groups, "A[a], X[], B[b]"},
        {"display bars sum their sources; a bar without sources sums everything",
         R"({"displayBars":[{"label":"Only A","sourceCategories":["A"]},{"label":"All"}],"items":[
             {"finding":{"id":"a","testName":"a","implications":[{"category":"A"}]}},
             {"finding":{"id":"b","testName":"b","implications":[{"category":"B","rule":"oppositeSide","weight":4}]}}]})",
         [](Store& s) {
             // Finding a implies A on the answered right side: A is 0/1. Finding b's opposite-side
             // weight of 4 puts B at 4/0. "Only A" shows 0/1, and "All" adds A and B for 4/1.
             s.setSelection("a", R);
             s.setSelection("b", R);
         },
         balances, "Only A 0/1, All 4/1"},
        {"hostile weights saturate instead of overflowing",
         R"({"items":[{"finding":{"id":"g","testName":"g","implications":[{"category":"A","weight":2000000000}],
             "input":{"gradedBySide":{"maxAttempts":2000000000,
             "failureTypes":[{"id":"t","label":"t","weight":2000000000}]}}}}]})",
         [](Store& s) {
             // Weight 2e9 times failure weight 2e9 times count 2e9 is far beyond the 64-bit range,
             // so each side stops at the 64-bit maximum. In the next case, 3e9 × 3e9 × 1 = 9e18
             // still fits and is counted exactly.
             s.setGradedCount("g", L, "t", 2000000000);
             s.setGradedCount("g", R, "t", 2000000000);
         },
         balances, "A 9223372036854775807/9223372036854775807"},
        {"weights beyond 32 bits count in full",
         R"({"items":[{"finding":{"id":"g","testName":"g","implications":[{"category":"A","weight":3000000000}],
             "input":{"gradedBySide":{"maxAttempts":3000000000,
             "failureTypes":[{"id":"t","label":"t","weight":3000000000}]}}}}]})",
         [](Store& s) { s.setGradedCount("g", R, "t", 1); }, balances, "A 0/9000000000000000000"},
    };
    // A fresh store for each case, so answers never carry over from one case to the next.
    for (const Case& c : cases) {
        InteractiveFindingsNotifier store;
        store.loadPanel("panel", QStringLiteral("Exam"), specFrom(c.spec));
        c.answer(store);
        EXPECT_EQ(c.probe(store).toStdString(), c.expected.toStdString()) << c.name;
    }
}

TEST(InteractiveFindingsScoring, ThresholdsThatAreNotFiniteNeverMatch)
{
    // Files cannot hold them, the editors could.
    InteractivePanelSpec spec =
        specFrom(R"({"items":[{"finding":{"id":"n","testName":"N","input":{"numeric":{}},
        "implications":[{"category":"A"}],"category":"C"}}]})");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The finding is copied out, given the non-finite thresholds, and put back as the spec's only
    // item.
    InteractiveFinding finding = spec.items[0].as<FindingItem>()->finding;
    finding.input = NumericInput{{NumericThreshold(NumericOperator::notEqualTo, nan),
                                  NumericThreshold(NumericOperator::lessThan, inf)}};
    spec.items = {FindingItem{finding}};
    // Under plain comparison, the answer 1 meets != NaN, < inf and > -inf; the store matches none
    // of them, so no label, contribution or flag results.
    spec.totalThresholds = {NumericThreshold(NumericOperator::notEqualTo, nan, {}, "nan"),
                            NumericThreshold(NumericOperator::lessThan, inf, {}, "inf")};
    spec.categoryThresholds = {{"C", NumericOperator::greaterThan, -inf, "minus inf"}};
    InteractiveFindingsNotifier store;
    store.loadPanel("p", QStringLiteral("P"), spec);
    store.setNumeric("n", 1);
    EXPECT_FALSE(store.matchedTotalLabel().has_value());
    EXPECT_FALSE(store.matchedCategoryLabel("C", 0).has_value());
    EXPECT_TRUE(store.scoredContributions().isEmpty());
    EXPECT_TRUE(store.categoryFlaggedCounts().isEmpty());
}

// No loadPanel is called: setNumeric still runs, and every derived view comes back empty or zero.
TEST(InteractiveFindingsScoring, NoSpecificationGivesEmptyResults)
{
    InteractiveFindingsNotifier store;
    store.setNumeric("x", 3);
    EXPECT_TRUE(store.scoredContributions().isEmpty());
    EXPECT_TRUE(store.displayedBalances().isEmpty());
    EXPECT_EQ(store.totalScore(), 0);
    EXPECT_EQ(store.maxTotalScore(), 0);
    EXPECT_FALSE(store.matchedTotalLabel().has_value());
    EXPECT_EQ(store.buildSummaryText(), QString());
}

TEST(InteractiveFindingsState, ChangesReplaceTheStateAndFollowThePanel)
{
    InteractiveFindingsNotifier store;
    int notified = 0;
    QObject watcher;
    // Counts notifications; the watcher object gives the connection its scope.
    store.watch(&watcher, [&](const InteractiveFindingsState&) { ++notified; });

    const InteractivePanelSpec spec = specFrom(kMixed);
    store.loadPanel("A", QStringLiteral("First"), spec);
    store.setSelection("side", L);
    store.setGradedCount("graded", R, "miss", 2);
    // Graded counts are stored under the key "finding|side|failure type".
    EXPECT_EQ(store.state().gradedCounts.value("graded|R|miss"), 2);
    EXPECT_EQ(store.gradedCount("graded", R, "miss"), 2);
    EXPECT_EQ(store.gradedCount("graded", L, "miss"), 0);

    // The same panel again keeps the answers even with another title and spec.
    store.loadPanel("A", QStringLiteral("Renamed"), InteractivePanelSpec{});
    // Loading the same id keeps the first title and the answers, and ignores the new title and
    // spec.
    EXPECT_EQ(store.state().title, QStringLiteral("First"));
    EXPECT_EQ(store.selectionFor("side"), L);

    // A spec edit keeps answers of findings that are gone.
    store.updateSpec(InteractivePanelSpec{});
    EXPECT_EQ(store.selectionFor("side"), L);
    store.updateSpec(spec);

    // Tapping the chosen side again goes through the setter with none.
    store.setSelection("side", std::nullopt);
    EXPECT_FALSE(store.selectionFor("side").has_value());
    // With the selection cleared, the graded count of 2 still counts as an answer; setting it to 0
    // removes its key altogether.
    EXPECT_TRUE(store.state().hasAnySelection());
    store.setGradedCount("graded", R, "miss", 0);
    EXPECT_FALSE(store.state().gradedCounts.contains("graded|R|miss"));
    EXPECT_FALSE(store.state().hasAnySelection());

    // Not finite: refused, the state stays.
    store.setNumeric("num", 2);
    const int before = notified;
    // Non-finite answers are refused without a notification, and the stored 2 stays.
    store.setNumeric("num", std::numeric_limits<double>::quiet_NaN());
    store.setNumeric("num", std::numeric_limits<double>::infinity());
    EXPECT_EQ(store.numericFor("num"), 2.0);
    EXPECT_EQ(notified, before);

    store.revealScore();
    EXPECT_TRUE(store.state().showScore);
    store.setYesNo("yn", true);
    // reset drops the answers and hides the score, but keeps the panel id.
    store.reset();
    EXPECT_FALSE(store.state().hasAnySelection());
    EXPECT_FALSE(store.state().showScore);
    EXPECT_EQ(store.state().id, QStringLiteral("A"));

    // Another panel starts afresh; coming back to the first does too.
    store.setNumeric("num", 1);
    // A different id drops the answers, and going back to A afterwards does not restore A's
    // earlier answer.
    store.loadPanel("B", QStringLiteral("Second"), spec);
    EXPECT_FALSE(store.state().hasAnySelection());
    EXPECT_EQ(store.state().title, QStringLiteral("Second"));
    store.setNumeric("num", 1);
    store.loadPanel("A", QStringLiteral("First"), spec);
    EXPECT_FALSE(store.numericFor("num").has_value());

    // Every replacement notifies, also one that changed nothing.
    const int beforeHide = notified;
    // The score is already hidden after the reset, yet hiding it again still notifies.
    store.hideScore();
    EXPECT_EQ(notified, beforeHide + 1);
}

TEST(InteractiveFindingsScoring, ScoreKeysAndWholeNumbers)
{
    struct KeyCase
    {
        const char* key;
        double value;
        int whole;
    };
    // Text that is not a finite number gives 0 for both value and whole key. A fractional key like
    // 1.5 keeps its value but has whole key 0, and 99999999999 parses but does not fit an int, so
    // its whole key is 0 too.
    const KeyCase keys[] = {
        {"2", 2, 2},   {"1.5", 1.5, 0}, {"abc", 0, 0},   {"-1", -1, -1},
        {"inf", 0, 0}, {"nan", 0, 0},   {"1e999", 0, 0}, {"99999999999", 99999999999.0, 0},
    };
    for (const KeyCase& k : keys) {
        EXPECT_EQ(InteractiveFindingsNotifier::scoreKeyValue(k.key), k.value) << k.key;
        EXPECT_EQ(InteractiveFindingsNotifier::wholeScoreKey(k.key), k.whole) << k.key;
    }
    // Truncates toward zero, maps NaN to 0, and keeps a huge value positive.
    EXPECT_EQ(InteractiveFindingsNotifier::wholeNumber(2.9), 2);
    EXPECT_EQ(InteractiveFindingsNotifier::wholeNumber(-2.9), -2);
    EXPECT_EQ(InteractiveFindingsNotifier::wholeNumber(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_GT(InteractiveFindingsNotifier::wholeNumber(1e300), 0);
}

TEST(InteractiveFindingsScoring, LargeSpecificationStaysLinear)
{
    // 10,000 findings: the scoring walks them without recursion or quadratic work.
    json::Json items = json::Json::array();
    for (int i = 0; i < 10000; ++i) {
        const std::string id = "f" + std::to_string(i);
        items.push_back({{"finding",
                          {{"id", id},
                           {"testName", id},
                           {"input", {{"numeric", json::Json::object()}}},
                           {"implications", {{{"category", "C" + std::to_string(i % 7)}}}},
                           {"gradedResponses", {{"0", ""}, {"3", ""}}}}}});
    }
    InteractiveFindingsNotifier store;
    store.loadPanel("big", QStringLiteral("Big"), InteractivePanelSpec::fromJson({{"items", items}}));
    for (int i = 0; i < 10000; i += 100) {
        store.setNumeric(QStringLiteral("f%1").arg(i), 3);
    }
    // Every hundredth finding is answered 3, which makes 100 answers and a total of 300. The
    // highest key of 3 in each of the 10,000 findings gives a maximum of 30,000, and the ids
    // spread over C0 to C6 give 7 groups.
    EXPECT_EQ(store.totalScore(), 300);
    EXPECT_EQ(store.answeredNumericCount(), 100);
    EXPECT_EQ(store.maxTotalScore(), 30000);
    EXPECT_EQ(store.findingsByCategory().size(), 7);
}

TEST(InteractiveFindingsScoring, AutoScrollTargets)
{
    // side1, yn, graded (always unanswered), excluded, num, side2.
    const char* spec = R"({"items":[
      {"finding":{"id":"side1","testName":"a"}},
      {"sectionBreak":{"id":"br"}},
      {"finding":{"id":"yn","testName":"b","input":{"yesNo":{}}}},
      {"finding":{"id":"graded","testName":"c","input":{"gradedBySide":{"maxAttempts":2,
         "failureTypes":[{"id":"t","label":"t","weight":1}]}}}},
      {"finding":{"id":"excluded","testName":"d","includeInOutput":false}},
      {"finding":{"id":"num","testName":"e","input":{"numeric":{}}}},
      {"finding":{"id":"side2","testName":"f"}}]})";
    using Store = InteractiveFindingsNotifier;
    struct ScrollCase
    {
        const char* name;
        std::function<void(Store&)> before;
        std::function<void(Store&)> change;
        const char* expected;
    };
    // The search goes on after the changed finding to the next included finding without an answer;
    // graded findings always count as unanswered. A change that is a graded count, a clearing, or
    // an answer to an excluded finding gives no target, and an empty string stands for none.
    const ScrollCase cases[] = {
        {"next unanswered after a side answer", [](Store&) {}, [](Store& s) { s.setSelection("side1", L); },
         "yn"},
        {"answered findings are skipped", [](Store& s) { s.setYesNo("yn", true); },
         [](Store& s) { s.setSelection("side1", R); }, "graded"},
        {"the finding before a graded one scrolls to it even with counts",
         [](Store& s) { s.setGradedCount("graded", L, "t", 1); }, [](Store& s) { s.setYesNo("yn", false); },
         "graded"},
        {"changing an answer counts as a change", [](Store& s) { s.setNumeric("num", 1); },
         [](Store& s) { s.setNumeric("num", 2); }, "side2"},
        {"the last included finding scrolls nowhere", [](Store&) {},
         [](Store& s) { s.setSelection("side2", L); }, ""},
        {"a finding left out of the output scrolls nowhere", [](Store&) {},
         [](Store& s) { s.setSelection("excluded", L); }, ""},
        {"graded counts never scroll", [](Store&) {}, [](Store& s) { s.setGradedCount("graded", R, "t", 2); },
         ""},
        {"clearing never scrolls", [](Store& s) { s.setSelection("side1", L); },
         [](Store& s) { s.setSelection("side1", std::nullopt); }, ""},
        {"everything after answered: nowhere",
         [](Store& s) {
             s.setNumeric("num", 1);
             s.setSelection("side2", L);
         },
         [](Store& s) { s.setNumeric("num", 3); }, ""},
    };
    for (const ScrollCase& c : cases) {
        Store store;
        store.loadPanel("p", QStringLiteral("P"), specFrom(spec));
        c.before(store);
        // The state before the change; both searches compare the current state against it.
        const InteractiveFindingsState previous = store.state();
        c.change(store);
        EXPECT_EQ(Store::autoScrollTarget(previous, store.state()).value_or(QString()).toStdString(),
                  std::string(c.expected))
            << c.name;
        // The store's own search, from the answered finding's place, agrees.
        EXPECT_EQ(store.autoScrollTargetFrom(previous).value_or(QString()).toStdString(),
                  std::string(c.expected))
            << c.name;
    }
    // Another panel never scrolls.
    Store store;
    store.loadPanel("p", QStringLiteral("P"), specFrom(spec));
    const InteractiveFindingsState previous = store.state();
    // The previous state belongs to another panel id, so a fresh answer gives no target.
    store.loadPanel("q", QStringLiteral("Q"), specFrom(spec));
    store.setSelection("side1", L);
    EXPECT_FALSE(Store::autoScrollTarget(previous, store.state()).has_value());
    EXPECT_FALSE(store.autoScrollTargetFrom(previous).has_value());

    // Two findings sharing an id: the scroll goes on from the first of them in the output.
    Store twins;
    // The first "d" is left out of the output, so the first "d" in the output is the third item,
    // and the search goes on from there to "y", not "x".
    twins.loadPanel("t", QStringLiteral("T"), specFrom(R"({"items":[
      {"finding":{"id":"d","testName":"a","includeInOutput":false}},{"finding":{"id":"x","testName":"b"}},
      {"finding":{"id":"d","testName":"c"}},{"finding":{"id":"y","testName":"e"}}]})"));
    const InteractiveFindingsState before = twins.state();
    twins.setSelection("d", L);
    EXPECT_EQ(Store::autoScrollTarget(before, twins.state()), QStringLiteral("y"));
    EXPECT_EQ(twins.autoScrollTargetFrom(before), QStringLiteral("y"));
}
