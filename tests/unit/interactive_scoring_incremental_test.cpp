#include "stores/interactive_findings_scoring.h"
#include "stores/interactive_findings_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>

using namespace qb;

namespace {

constexpr qint64 kHuge = std::numeric_limits<qint64>::max() / 3;

// A panel of findings of every kind in turn, some sharing an id, with implications over four
// categories and finding categories over three.
struct PanelShape
{
    const char* name;
    int findings;
    bool visual;
    // The weights implications and failure types take, in turn.
    QList<qint64> weights;
    // The score keys of graded responses (none: a stepper finding).
    QStringList scoreKeys;
    // The values a numeric answer takes.
    QList<double> answers;
    bool bars;
};

// Side select, yes/no (failing on yes, or on either answer), numeric with the shape's graded
// responses, and graded by side, in turn.
InteractiveFindingInput inputOf(const PanelShape& shape, int i, qint64 weight, InteractiveFinding& f)
{
    switch (i % 4) {
    case 0:
        return SideSelectInput{};
    case 1:
        return YesNoInput{i % 8 == 1 ? std::optional<bool>() : std::optional<bool>(true)};
    case 2:
        if (!shape.scoreKeys.isEmpty()) {
            QList<std::pair<QString, GradedResponseInfo>> responses;
            for (const QString& key : shape.scoreKeys) {
                responses.append({key, GradedResponseInfo{}});
            }
            f.gradedResponses = responses;
        }
        return NumericInput{{NumericThreshold(NumericOperator::greaterThanOrEqual, 2)}};
    default:
        return GradedBySideInput{3, {{"miss", "Miss", weight}, {"slow", "Slow", 2}}};
    }
}

InteractivePanelSpec panelOf(const PanelShape& shape)
{
    const QStringList categories = {"A", "B", "C", "D"};
    InteractivePanelSpec spec;
    spec.displayVisualSummary = shape.visual;
    spec.categoryOrder = QList<QString>{"C", "A", "B"};
    if (shape.bars) {
        // One bar listing a category twice, one without sources (every category).
        spec.displayBars = QList<DisplayBarSpec>{
            {"AB", QList<QString>{"A", "B", "A"}}, {"All", std::nullopt}, {"D", QList<QString>{"D"}}};
    }
    spec.totalThresholds = {NumericThreshold(NumericOperator::greaterThanOrEqual, 3, std::nullopt, "Some"),
                            NumericThreshold(NumericOperator::greaterThan, 7.5, std::nullopt, "Many")};
    spec.criticalThresholds = {
        NumericThreshold(NumericOperator::greaterThanOrEqual, 1, std::nullopt, "Refer")};
    spec.categoryThresholds = {CategoryThreshold{"X", NumericOperator::greaterThanOrEqual, 2, "High X"}};
    for (int i = 0; i < shape.findings; ++i) {
        InteractiveFinding f;
        // Every seventh finding shares the id of the one before it, and so its answers.
        f.id = QStringLiteral("f%1").arg(i % 7 == 6 ? i - 1 : i);
        f.testName = QStringLiteral("Test %1").arg(i);
        f.clinicalRationale =
            i % 3 == 0 ? std::optional<QString>(QStringLiteral("Why %1").arg(i)) : std::nullopt;
        const qint64 weight = shape.weights[i % shape.weights.size()];
        f.implications = {{categories[i % 4],
                           i % 2 ? InteractiveSideRule::oppositeSide : InteractiveSideRule::sameSide,
                           weight}};
        if (i % 3 == 1) {
            f.implications.append({categories[(i + 1) % 4], InteractiveSideRule::sameSide, 1});
        }
        f.category = i % 4 == 3 ? std::nullopt : std::optional<QString>(QStringList{"X", "Y", ""}[i % 4 % 3]);
        f.isCritical = i % 5 == 0;
        f.includeInOutput = i % 11 != 10;
        f.reverseScore = i % 6 == 2;
        f.input = inputOf(shape, i, weight, f);
        spec.items.append(FindingItem{f});
        if (i % 9 == 4) {
            spec.items.append(SectionHeadingItem{QStringLiteral("h%1").arg(i), QStringLiteral("Part")});
        }
    }
    return spec;
}

QString hex(double x)
{
    return QString::asprintf("%a", x);
}

// Every scoring result, written so that two results are equal only when they are, to the bit.
QString everything(const InteractiveFindingsNotifier& s)
{
    QStringList out;
    for (const ScoredContribution& c : s.scoredContributions()) {
        out.append(QStringLiteral("%1#%2 %3>%4:%5 %6")
                       .arg(c.finding.id)
                       .arg(c.findingIndex)
                       .arg(interactiveSideLabel(c.side), c.category, interactiveSideLabel(c.impliedSide))
                       .arg(c.weight));
    }
    for (const CategoryBalance& b : s.displayedBalances()) {
        out.append(QStringLiteral("bar %1 %2/%3").arg(b.label).arg(b.left).arg(b.right));
    }
    out.append(QStringLiteral("total %1 of %2, %3/%4 graded")
                   .arg(hex(s.totalScore()))
                   .arg(s.maxTotalScore())
                   .arg(s.answeredNumericCount())
                   .arg(s.totalNumericCount()));
    out.append(
        QStringLiteral("fails %1: %2").arg(s.yesNoFailCount()).arg(s.flaggedCriticalYesNo().join(',')));
    for (const FlaggedCriticalNumeric& n : s.flaggedCriticalNumeric()) {
        out.append(QStringLiteral("critical %1 %2").arg(hex(n.score), n.testName));
    }
    out.append(s.activeCategories().join(',') + QLatin1Char(';') + s.activeFindingCategories().join(','));
    const QMap<QString, int> totals = s.categoryTotalCounts();
    const QMap<QString, int> flagged = s.categoryFlaggedCounts();
    for (auto it = totals.begin(); it != totals.end(); ++it) {
        out.append(QStringLiteral("total %1=%2").arg(it.key()).arg(it.value()));
    }
    for (auto it = flagged.begin(); it != flagged.end(); ++it) {
        out.append(QStringLiteral("flagged %1=%2").arg(it.key()).arg(it.value()));
    }
    out.append(s.matchedTotalLabel().value_or("-") + QLatin1Char('|') +
               s.matchedCriticalLabel().value_or("-"));
    out.append(s.buildSummaryText());
    out.append(s.buildSummaryText({true, true, true, true}));
    return out.join(QLatin1Char('\n'));
}

// The balances and the total worked out from the state alone, in item order, as the rules read.
QString fromTheRules(const InteractiveFindingsNotifier& s)
{
    const InteractivePanelSpec& spec = *s.state().spec;
    const QList<InteractiveFinding> findings = spec.findings();
    QList<ScoredContribution> contributions;
    double total = 0;
    for (int i = 0; i < findings.size(); ++i) {
        contributions.append(FindingsScoring::contributionsOf(s.state(), findings[i], i));
        const auto answer = s.numericFor(findings[i].id);
        if (findings[i].includeInOutput && findings[i].input.as<NumericInput>() && answer) {
            total += FindingsScoring::effectiveScore(findings[i], *answer);
        }
    }
    QList<DisplayBarSpec> bars;
    if (spec.displayBars && !spec.displayBars->isEmpty()) {
        bars = *spec.displayBars;
    } else {
        for (const QString& category : s.activeCategories()) {
            bars.append({category, QList<QString>{category}});
        }
    }
    QStringList out;
    for (const DisplayBarSpec& bar : bars) {
        const CategoryBalance b = FindingsScoring::sumForBar(bar, contributions);
        out.append(QStringLiteral("bar %1 %2/%3").arg(b.label).arg(b.left).arg(b.right));
    }
    out.append(hex(total));
    return out.join(QLatin1Char('\n'));
}

QString asTheStoreHasIt(const InteractiveFindingsNotifier& s)
{
    QStringList out;
    for (const CategoryBalance& b : s.displayedBalances()) {
        out.append(QStringLiteral("bar %1 %2/%3").arg(b.label).arg(b.left).arg(b.right));
    }
    out.append(hex(s.totalScore()));
    return out.join(QLatin1Char('\n'));
}

// One change a user could make: an answer set or cleared, a reset now and then, or a finding left
// out or taken in again by the inspector (every answer stays).
void answerAtRandom(InteractiveFindingsNotifier& store, const PanelShape& shape, std::mt19937& random)
{
    const auto pick = [&](qsizetype n) {
        return static_cast<int>(random() % static_cast<unsigned>(n));
    };
    const auto side = [&] {
        return pick(2) ? InteractiveSide::left : InteractiveSide::right;
    };
    const QString id = QStringLiteral("f%1").arg(pick(shape.findings + 2));
    const int kind = pick(12);
    if (kind < 2) {
        store.setSelection(id, pick(3) == 0 ? std::nullopt : std::optional(side()));
    } else if (kind < 4) {
        store.setYesNo(id, pick(3) == 0 ? std::nullopt : std::optional<bool>(pick(2)));
    } else if (kind < 7) {
        store.setNumeric(id, pick(4) == 0 ? std::nullopt
                                          : std::optional(shape.answers[pick(shape.answers.size())]));
    } else if (kind < 10) {
        store.setGradedCount(id, side(), pick(2) ? "miss" : "slow", pick(4));
    } else if (kind == 10) {
        if (pick(8) == 0) {
            store.reset();
        }
    } else {
        InteractivePanelSpec changed = *store.state().spec;
        const int item = pick(changed.items.size());
        if (const auto* f = changed.items[item].as<FindingItem>()) {
            changed.items[item] = FindingItem{f->finding.copyWith(!f->finding.includeInOutput)};
        }
        store.updateSpec(changed);
    }
}

} // namespace

// Random answers, one after another: after each, the scores kept up to date equal those worked out
// from the whole state again (the store takes its own panel anew), and the balances and the total
// equal the rules applied in item order. Hostile weights saturate and fractions round as they would
// in that order.
TEST(InteractiveScoringIncremental, EveryAnswerScoresAsAFullRescore)
{
    const PanelShape shapes[] = {
        {"every kind, visual, bars", 60, true, {1, 2, -1, 3}, {"0", "1", "2", "3"}, {0, 1, 2, 3}, true},
        {"every kind, score form", 60, false, {1, 2, 3}, {"0", "1", "2", "3"}, {0, 1, 2, 3}, false},
        {"hostile weights",
         40,
         true,
         {kHuge * 3, -kHuge * 3, kHuge, -1, kHuge * 2},
         {"0", "3"},
         {0, 3},
         true},
        {"fractions",
         40,
         false,
         {1, 2},
         {"0.5", "1.5", "2"},
         {0.1, 0.2, 0.7, 1.5, 1e17, -3.25, 1e-300},
         false},
        {"steppers, no categories order", 30, true, {1}, {}, {0, 1, 2, 3}, false},
    };
    for (const PanelShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        InteractivePanelSpec spec = panelOf(shape);
        if (QString(shape.name).startsWith("steppers")) {
            spec.categoryOrder.reset();
        }
        InteractiveFindingsNotifier store;
        store.loadPanel("p", QStringLiteral("Exam"), spec);
        std::mt19937 random(20261217);
        for (int step = 0; step < 400; ++step) {
            answerAtRandom(store, shape, random);
            const QString kept = everything(store);
            ASSERT_EQ(asTheStoreHasIt(store).toStdString(), fromTheRules(store).toStdString())
                << "step " << step;
            store.updateSpec(*store.state().spec);
            ASSERT_EQ(kept.toStdString(), everything(store).toStdString()) << "step " << step;
        }
    }
}
