/*
 * Loads each JSON panel spec into a fresh store under an optional title, applies the case's
 * answers through the store's setters, and compares the whole output of buildSummaryText with the
 * expected string. The three shared specs cover two forms. In the visual form, side answers feed
 * category bars. In the score form, numeric, yes/no and category results are tallied. Each case
 * builds its own store, so no answer carries from one case to the next.
 */
#include "stores/interactive_findings_store.h"
#include "utils/json.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qb;

namespace {

constexpr auto L = InteractiveSide::left;
constexpr auto R = InteractiveSide::right;

// One summary to check. The spec is JSON text read by InteractivePanelSpec::fromJson. A missing
// title makes the heading start with a space, " Assessment".
struct Case
{
    const char* name;
    const char* spec;
    std::optional<QString> title;
    // Runs on the loaded store before the summary is built; an empty lambda leaves every finding
    // unanswered.
    std::function<void(InteractiveFindingsNotifier&)> answer;
    // Fields left unset, as in an empty brace list, keep the spec's own choices: the first case
    // shows description, rationale, prefix and suffix just as kVisual sets them.
    SummaryOptions options;
    // Compared whole, so every blank line, bullet indent and trailing character counts.
    const char* expected;
};

// Bars on, two categories, rationale on one finding.
const char* const kVisual = R"({"displayVisualSummary":true,
  "attributionText":"  Bedside screen.  ","includeDescription":true,"includeRationaleInReview":true,
  "reviewPrefix":"  ","reviewSuffix":"Signed {{date}}",
  "items":[
  {"finding":{"id":"a","testName":"Drift","clinicalRationale":"  Weakness drifts. ",
     "implications":[{"category":"Motor"},{"category":"Sense","rule":"oppositeSide","weight":2}]}},
  {"finding":{"id":"b","testName":"Reflex","input":{"yesNo":{"failingAnswer":true}},"includeInOutput":false,
     "clinicalRationale":"Brisk.","implications":[{"category":"Motor"}]}},
  {"finding":{"id":"c","testName":"Taps","clinicalRationale":"   ",
     "input":{"gradedBySide":{"maxAttempts":3,"failureTypes":[{"id":"m","label":"Miss","weight":1}]}},
     "implications":[{"category":"Motor"}]}}
]})";

// Scores: graded numerics, a stepper, yes/no; thresholds of every kind.
const char* const kScores = R"({"displayVisualSummary":false,
  "totalThresholds":[{"op":">=","value":2,"label":"Mild"},{"op":">=","value":4,"label":"Moderate"}],
  "criticalThresholds":[{"op":">=","value":1,"label":"Refer"}],
  "items":[
  {"finding":{"id":"n1","testName":"Grip","input":{"numeric":{"thresholds":[{"op":">=","value":2}]}},
     "isCritical":true,"clinicalRationale":"Grip matters.","gradedResponses":{"0":"","1":"","2":"","3":""}}},
  {"finding":{"id":"n2","testName":"Tone","input":{"numeric":{}},"reverseScore":true,
     "gradedResponses":{"0":"","4":""}}},
  {"finding":{"id":"y1","testName":"Babinski","input":{"yesNo":{"failingAnswer":true}},"isCritical":true,
     "clinicalRationale":"Upper neuron."}},
  {"finding":{"id":"y2","testName":"Romberg","input":{"yesNo":{}}}},
  {"finding":{"id":"s","testName":"Side","input":{"sideSelect":true}}},
  {"finding":{"id":"off","testName":"Hidden","input":{"numeric":{}},"includeInOutput":false,"isCritical":true}}
]})";

// A panel with finding categories and a category threshold; here the expected text shows flagged
// tallies per category and no list of critical items.
const char* const kCategories = R"({"displayVisualSummary":false,
  "categoryThresholds":[{"category":"Motor","op":">=","value":1,"label":"Abnormal"}],
  "criticalThresholds":[{"op":">=","value":1,"label":"Refer"}],
  "items":[
  {"finding":{"id":"n","testName":"Grip","input":{"numeric":{"thresholds":[{"op":">=","value":2}]}},
     "isCritical":true,"category":"Motor"}},
  {"finding":{"id":"y","testName":"Reflex","input":{"yesNo":{}},"category":"Motor"}},
  {"finding":{"id":"z","testName":"Smell","input":{"yesNo":{"failingAnswer":true}},"category":"Cranial"}}
]})";

} // namespace

TEST(InteractiveSummaryText, WholeTexts)
{
    using Store = InteractiveFindingsNotifier;
    // Turns off description, rationale, prefix and suffix, so only the heading and the results
    // remain. The fourth case turns on only the third field and still gets no rationale section,
    // because its one rationale is spaces.
    const SummaryOptions allOff{false, false, false, false};
    const Case cases[] = {
        {"visual form with every part, the panel's own defaults",
         kVisual,
         QStringLiteral("Neuro"),
         [](Store& s) {
             // Motor gets 1 on the left from a. The expected text shows b's yes as R, adding 1
             // there, and two misses of weight 1 on c add 2, so Motor reads R (3/4). Sense takes
             // a's weight 2 on the opposite side and reads R (2/2). b is left out of output yet is
             // still listed with its rationale.
             s.setSelection("a", L);
             s.setYesNo("b", true);
             s.setGradedCount("c", R, "m", 2);
         },
         {},
         "  \n\nNeuro Assessment\n\nBedside screen.\n\n"
         "Motor: R (3/4)\nSense: R (2/2)\n\n"
         "Findings:\nDrift (L) → Motor: L\nDrift (L) → Sense: R\nReflex (R) → Motor: R\nTaps (R) → Motor: "
         "R\n\n"
         "Clinical Rationale:\n  • Drift: Weakness drifts.\n  • Reflex: Brisk.\n\nSigned {{date}}"},
        {"visual form, every flag off, balanced bar, no title", kVisual, std::nullopt,
         [](Store& s) {
             // a on R gives Motor 1 on the right and c's one miss gives 1 on the left, so Motor is
             // Balanced (1/2). a's opposite-side rule puts Sense's 2 on the left.
             s.setSelection("a", R);
             s.setGradedCount("c", L, "m", 1);
         },
         allOff,
         " Assessment\n\nMotor: Balanced (1/2)\nSense: L (2/2)\n\n"
         "Findings:\nDrift (R) → Motor: R\nDrift (R) → Sense: L\nTaps (L) → Motor: L"},
        {"visual form with nothing answered", kVisual, QStringLiteral("Neuro"), [](Store&) {}, allOff,
         "Neuro Assessment\n\nNo findings selected."},
        {"visual form: rationale of spaces only gives no section",
         kVisual,
         QStringLiteral("N"),
         [](Store& s) { s.setGradedCount("c", L, "m", 1); },
         {false, false, true, false},
         "N Assessment\n\nMotor: L (1/1)\n\nFindings:\nTaps (L) → Motor: L"},
        {"score form with graded maximum, combined score, labels and critical items",
         kScores,
         QStringLiteral("Exam"),
         [](Store& s) {
             // n1 scores 2 of a maximum of 3. n2 is reverse scored against its highest key, 4 -
             // 1.9 = 2.1, so the total 4.1 is written as 4 of 3 + 4 = 7. The expected text counts
             // y1's failing yes and also y2's no, giving 2 / 2 and a combined 4.1 + 2 written as
             // 6. "off" is left out of output, so its 9 and its critical flag count nowhere.
             s.setNumeric("n1", 2);
             s.setNumeric("n2", 1.9);
             s.setYesNo("y1", true);
             s.setYesNo("y2", false);
             s.setNumeric("off", 9);
         },
         {std::nullopt, std::nullopt, true, std::nullopt},
         "Exam Assessment\n\nGrade Score: 4 / 7\nGraded: 2 / 2\nCriteria Absent: 2 / 2\nCombined Score: 6\n\n"
         "Interpretation:\n  Moderate\n  Critical: Refer\n\n"
         "⚠️ Critical Items Flagged:\n  • Grip: 2\n  • Babinski\n\n"
         "Clinical Rationale:\n  • Grip: Grip matters.\n  • Babinski: Upper neuron."},
        {"score form: yes/no only answered still shows the combined score", kScores, QStringLiteral("Exam"),
         [](Store& s) { s.setYesNo("y2", true); }, allOff,
         "Exam Assessment\n\nCriteria Absent: 1 / 2\nCombined Score: 1"},
        {"score form: a total of 2.9 is written as 2", kScores, QStringLiteral("Exam"),
         [](Store& s) { s.setNumeric("n1", 2.9); }, allOff,
         "Exam Assessment\n\nGrade Score: 2 / 7\nGraded: 1 / 2\n\nInterpretation:\n  Mild\n  Critical: "
         "Refer\n\n"
         "⚠️ Critical Items Flagged:\n  • Grip: 2"},
        {"score form: side answers do not count", kScores, QStringLiteral("Exam"),
         [](Store& s) { s.setSelection("s", L); }, allOff, "Exam Assessment\n\nNo questions answered."},
        {"score form: a numeric without responses drops the maximum",
         R"({"displayVisualSummary":false,"items":[
            {"finding":{"id":"a","testName":"A","input":{"numeric":{}},"gradedResponses":{"3":""}}},
            {"finding":{"id":"b","testName":"B","input":{"numeric":{}}}}]})",
         QStringLiteral("T"), [](Store& s) { s.setNumeric("b", 3); }, allOff,
         "T Assessment\n\nGrade Score: 3\nGraded: 1 / 2"},
        {"score form with finding categories: tallies, no critical items, no critical line", kCategories,
         QStringLiteral("Exam"),
         [](Store& s) {
             // n has no graded responses, so its score has no maximum. The expected text counts
             // y's no as a fail and n meets its threshold of 2, so Motor has both findings flagged
             // and matches Abnormal. Cranial's one finding is unanswered.
             s.setNumeric("n", 3);
             s.setYesNo("y", false);
         },
         allOff,
         "Exam Assessment\n\nGrade Score: 3\nGraded: 1 / 1\nCriteria Absent: 1 / 2\nCombined Score: 4\n\n"
         "⚠️ Category Tallies:\n  Motor: 2/2 flagged — Abnormal\n  Cranial: 0/1 flagged"},
        {"hidden values are still written in the summary",
         R"({"displayVisualSummary":false,"hideValues":true,"items":[
            {"finding":{"id":"a","testName":"A","input":{"numeric":{}},"gradedResponses":{"3":""}}}]})",
         QStringLiteral("T"), [](Store& s) { s.setNumeric("a", 3); }, allOff,
         "T Assessment\n\nGrade Score: 3 / 3\nGraded: 1 / 1"},
        {"negative scores keep their sign",
         R"({"displayVisualSummary":false,"items":[
            {"finding":{"id":"a","testName":"A","input":{"numeric":{}},"reverseScore":true,"gradedResponses":{"1":""}}}]})",
         QStringLiteral("T"), [](Store& s) { s.setNumeric("a", 3); }, allOff,
         "T Assessment\n\nGrade Score: -2 / 1\nGraded: 1 / 1"},
        {"attribution of spaces only is left out even when asked for",
         R"({"displayVisualSummary":false,"attributionText":"   ","includeDescription":true,"items":[]})",
         QStringLiteral("T"),
         [](Store&) {},
         {true, false, false, false},
         "T Assessment\n\nNo questions answered."},
    };
    for (const Case& c : cases) {
        InteractiveFindingsNotifier store;
        // Each case gets a new store, so the order of the cases does not matter.
        store.loadPanel("panel", c.title, InteractivePanelSpec::fromJson(json::parse(c.spec)));
        c.answer(store);
        EXPECT_EQ(store.buildSummaryText(c.options).toStdString(), std::string(c.expected)) << c.name;
    }
}
