#include "stores/interactive_findings_store.h"

#include "utils/number_text.h"

#include <QSet>

#include <functional>

#include <cmath>
#include <limits>

namespace qb {

namespace {

constexpr qint64 kMaxWeight = std::numeric_limits<qint64>::max();
constexpr qint64 kMinWeight = std::numeric_limits<qint64>::min();

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (__builtin_add_overflow(a, b, &out)) {
        return b > 0 ? kMaxWeight : kMinWeight;
    }
    return out;
}

qint64 saturatingMul(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (__builtin_mul_overflow(a, b, &out)) {
        return (a < 0) != (b < 0) ? kMinWeight : kMaxWeight;
    }
    return out;
}

InteractiveSide otherSide(InteractiveSide side)
{
    return side == InteractiveSide::left ? InteractiveSide::right : InteractiveSide::left;
}

InteractiveSide impliedSide(InteractiveSide side, InteractiveSideRule::Value rule)
{
    return rule == InteractiveSideRule::oppositeSide ? otherSide(side) : side;
}

// A threshold whose value is not a finite number never matches: with NaN, "!=" would match
// every answer.
template <typename Threshold> bool matches(const Threshold& threshold, double x)
{
    return std::isfinite(threshold.value) && threshold.evaluate(x);
}

// Among the matching thresholds with a label, the highest value wins; on equal values the
// earlier one.
template <typename Threshold>
std::optional<QString> bestLabel(const QList<Threshold>& thresholds, double x,
                                 const std::function<bool(const Threshold&)>& take = {})
{
    const Threshold* best = nullptr;
    for (const Threshold& t : thresholds) {
        if (t.label.isEmpty() || (take && !take(t)) || !matches(t, x)) {
            continue;
        }
        if (!best || t.value > best->value) {
            best = &t;
        }
    }
    return best ? std::optional<QString>(best->label) : std::nullopt;
}

const InteractiveFindingsState& initialState()
{
    static const InteractiveFindingsState state;
    return state;
}

} // namespace

QString InteractiveFindingsState::gradedKey(const QString& findingId, InteractiveSide side,
                                            const QString& failureTypeId)
{
    return findingId + QLatin1Char('|') + interactiveSideLabel(side) + QLatin1Char('|') + failureTypeId;
}

bool InteractiveFindingsState::hasAnySelection() const
{
    return !selections.isEmpty() || !gradedCounts.isEmpty() || !yesNoAnswers.isEmpty() ||
           !numericAnswers.isEmpty();
}

InteractiveFindingsState InteractiveFindingsState::copyWith(const Changes& c) const
{
    InteractiveFindingsState next = *this;
    if (c.spec) {
        next.spec = *c.spec;
    }
    if (c.selections) {
        next.selections = *c.selections;
    }
    if (c.gradedCounts) {
        next.gradedCounts = *c.gradedCounts;
    }
    if (c.yesNoAnswers) {
        next.yesNoAnswers = *c.yesNoAnswers;
    }
    if (c.numericAnswers) {
        next.numericAnswers = *c.numericAnswers;
    }
    if (c.showScore) {
        next.showScore = *c.showScore;
    }
    return next;
}

InteractiveFindingsNotifier& InteractiveFindingsNotifier::instance()
{
    static InteractiveFindingsNotifier* store = new InteractiveFindingsNotifier();
    return *store;
}

// --- Changes

void InteractiveFindingsNotifier::loadPanel(const QString& panelId, const std::optional<QString>& title,
                                            const InteractivePanelSpec& spec)
{
    if (state().id == panelId) {
        return;
    }
    InteractiveFindingsState next = initialState();
    next.id = panelId;
    next.title = title;
    next.spec = spec;
    setState(std::move(next));
}

void InteractiveFindingsNotifier::updateSpec(const InteractivePanelSpec& spec)
{
    setState(state().copyWith({.spec = spec}));
}

void InteractiveFindingsNotifier::reset()
{
    setState(state().copyWith({.selections = QMap<QString, InteractiveSide>(),
                               .gradedCounts = QMap<QString, int>(),
                               .yesNoAnswers = QMap<QString, bool>(),
                               .numericAnswers = QMap<QString, double>(),
                               .showScore = false}));
}

void InteractiveFindingsNotifier::revealScore()
{
    setState(state().copyWith({.showScore = true}));
}

void InteractiveFindingsNotifier::hideScore()
{
    setState(state().copyWith({.showScore = false}));
}

void InteractiveFindingsNotifier::setSelection(const QString& findingId, std::optional<InteractiveSide> side)
{
    QMap<QString, InteractiveSide> next = state().selections;
    if (side) {
        next.insert(findingId, *side);
    } else {
        next.remove(findingId);
    }
    setState(state().copyWith({.selections = std::move(next)}));
}

void InteractiveFindingsNotifier::setYesNo(const QString& findingId, std::optional<bool> answer)
{
    QMap<QString, bool> next = state().yesNoAnswers;
    if (answer) {
        next.insert(findingId, *answer);
    } else {
        next.remove(findingId);
    }
    setState(state().copyWith({.yesNoAnswers = std::move(next)}));
}

void InteractiveFindingsNotifier::setNumeric(const QString& findingId, std::optional<double> value)
{
    // A NaN or infinite answer would poison every total it enters.
    if (value && !std::isfinite(*value)) {
        return;
    }
    QMap<QString, double> next = state().numericAnswers;
    if (value) {
        next.insert(findingId, *value);
    } else {
        next.remove(findingId);
    }
    setState(state().copyWith({.numericAnswers = std::move(next)}));
}

void InteractiveFindingsNotifier::setGradedCount(const QString& findingId, InteractiveSide side,
                                                 const QString& failureTypeId, int count)
{
    QMap<QString, int> next = state().gradedCounts;
    const QString key = InteractiveFindingsState::gradedKey(findingId, side, failureTypeId);
    if (count >= 1) {
        next.insert(key, count);
    } else {
        next.remove(key);
    }
    setState(state().copyWith({.gradedCounts = std::move(next)}));
}

// --- Queries

std::optional<InteractiveSide> InteractiveFindingsNotifier::selectionFor(const QString& findingId) const
{
    const auto it = state().selections.constFind(findingId);
    return it == state().selections.constEnd() ? std::nullopt : std::optional(*it);
}

std::optional<bool> InteractiveFindingsNotifier::yesNoFor(const QString& findingId) const
{
    const auto it = state().yesNoAnswers.constFind(findingId);
    return it == state().yesNoAnswers.constEnd() ? std::nullopt : std::optional(*it);
}

std::optional<double> InteractiveFindingsNotifier::numericFor(const QString& findingId) const
{
    const auto it = state().numericAnswers.constFind(findingId);
    return it == state().numericAnswers.constEnd() ? std::nullopt : std::optional(*it);
}

int InteractiveFindingsNotifier::gradedCount(const QString& findingId, InteractiveSide side,
                                             const QString& failureTypeId) const
{
    return state().gradedCounts.value(InteractiveFindingsState::gradedKey(findingId, side, failureTypeId), 0);
}

bool InteractiveFindingsState::isAnswered(const InteractiveFinding& finding) const
{
    const auto& kind = finding.input.kind();
    if (std::holds_alternative<SideSelectInput>(kind)) {
        return selections.contains(finding.id);
    }
    if (std::holds_alternative<YesNoInput>(kind)) {
        return yesNoAnswers.contains(finding.id);
    }
    if (std::holds_alternative<NumericInput>(kind)) {
        return numericAnswers.contains(finding.id);
    }
    return false;
}

namespace {
// The first key of next whose value is new or differs from previous; removed keys do not count.
template <typename V>
std::optional<QString> firstChanged(const QMap<QString, V>& previous, const QMap<QString, V>& next)
{
    for (auto it = next.constBegin(); it != next.constEnd(); ++it) {
        const auto before = previous.constFind(it.key());
        if (before == previous.constEnd() || !(*before == it.value())) {
            return it.key();
        }
    }
    return std::nullopt;
}
} // namespace

std::optional<QString> InteractiveFindingsNotifier::autoScrollTarget(const InteractiveFindingsState& previous,
                                                                     const InteractiveFindingsState& next)
{
    if (!next.id || previous.id != next.id || !next.spec) {
        return std::nullopt;
    }
    std::optional<QString> changed = firstChanged(previous.selections, next.selections);
    if (!changed) {
        changed = firstChanged(previous.yesNoAnswers, next.yesNoAnswers);
    }
    if (!changed) {
        changed = firstChanged(previous.numericAnswers, next.numericAnswers);
    }
    if (!changed) {
        return std::nullopt;
    }
    bool after = false;
    for (const InteractiveFinding& f : next.spec->findings()) {
        if (!f.includeInOutput) {
            continue;
        }
        if (!after) {
            after = f.id == *changed;
        } else if (!next.isAnswered(f)) {
            return f.id;
        }
    }
    return std::nullopt;
}

// --- Rules shared with the views

double InteractiveFindingsNotifier::scoreKeyValue(const QString& key)
{
    return parseFiniteNumber(key).value_or(0.0);
}

int InteractiveFindingsNotifier::wholeScoreKey(const QString& key)
{
    bool ok = false;
    const int value = key.trimmed().toInt(&ok);
    return ok ? value : 0;
}

bool InteractiveFindingsNotifier::hasGradedResponses(const InteractiveFinding& finding)
{
    return finding.gradedResponses && !finding.gradedResponses->isEmpty();
}

int InteractiveFindingsNotifier::highestScoreKey(const InteractiveFinding& finding)
{
    if (!hasGradedResponses(finding)) {
        return 0;
    }
    std::optional<int> highest;
    for (const auto& [key, response] : *finding.gradedResponses) {
        const int value = wholeScoreKey(key);
        if (!highest || value > *highest) {
            highest = value;
        }
    }
    return *highest;
}

qint64 InteractiveFindingsNotifier::wholeNumber(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // Beyond 2^63 a double no longer converts; such totals only come from hostile files.
    constexpr double bound = 9.2e18;
    if (value >= bound) {
        return static_cast<qint64>(bound);
    }
    if (value <= -bound) {
        return -static_cast<qint64>(bound);
    }
    return static_cast<qint64>(std::trunc(value));
}

// --- Scoring

QList<InteractiveFinding> InteractiveFindingsNotifier::findings() const
{
    return state().spec ? state().spec->findings() : QList<InteractiveFinding>();
}

QList<InteractiveFinding> InteractiveFindingsNotifier::includedFindings() const
{
    QList<InteractiveFinding> out;
    for (const InteractiveFinding& f : findings()) {
        if (f.includeInOutput) {
            out.append(f);
        }
    }
    return out;
}

bool InteractiveFindingsNotifier::yesNoFails(const InteractiveFinding& finding) const
{
    const auto* input = finding.input.as<YesNoInput>();
    if (!input) {
        return false;
    }
    const std::optional<bool> answer = yesNoFor(finding.id);
    return answer && (!input->failingAnswer || *answer == *input->failingAnswer);
}

bool InteractiveFindingsNotifier::isFlagged(const InteractiveFinding& finding) const
{
    if (const auto* input = finding.input.as<NumericInput>()) {
        const std::optional<double> answer = numericFor(finding.id);
        if (!answer) {
            return false;
        }
        for (const NumericThreshold& t : input->thresholds) {
            if (matches(t, *answer)) {
                return true;
            }
        }
        return false;
    }
    return yesNoFails(finding);
}

double InteractiveFindingsNotifier::effectiveScore(const InteractiveFinding& finding, double x) const
{
    if (finding.reverseScore && hasGradedResponses(finding)) {
        return highestScoreKey(finding) - x;
    }
    return x;
}

QList<ScoredContribution> InteractiveFindingsNotifier::scoredContributions() const
{
    QList<ScoredContribution> out;
    const QList<InteractiveFinding> all = findings();
    for (int index = 0; index < all.size(); ++index) {
        const InteractiveFinding& f = all[index];
        const auto add = [&](InteractiveSide side, qint64 factor) {
            for (const InteractiveImplication& imp : f.implications) {
                out.append({f, imp.category, side, impliedSide(side, imp.rule),
                            saturatingMul(factor, imp.weight), index});
            }
        };
        const auto& kind = f.input.kind();
        if (std::holds_alternative<SideSelectInput>(kind)) {
            if (const auto side = selectionFor(f.id)) {
                add(*side, 1);
            }
        } else if (const auto* graded = f.input.as<GradedBySideInput>()) {
            for (const InteractiveSide side : {InteractiveSide::left, InteractiveSide::right}) {
                for (const GradedFailureType& type : graded->failureTypes) {
                    const int count = gradedCount(f.id, side, type.id);
                    if (count >= 1) {
                        add(side, saturatingMul(type.weight, count));
                    }
                }
            }
        } else if (isFlagged(f)) {
            // Yes/no and numeric findings have no side of their own: they count as right.
            add(InteractiveSide::right, 1);
        }
    }
    return out;
}

namespace {
CategoryBalance sumForBar(const DisplayBarSpec& bar, const QList<ScoredContribution>& contributions)
{
    CategoryBalance balance{bar.label, 0, 0};
    for (const ScoredContribution& c : contributions) {
        if (bar.sourceCategories && !bar.sourceCategories->contains(c.category)) {
            continue;
        }
        qint64& total = c.impliedSide == InteractiveSide::left ? balance.left : balance.right;
        total = saturatingAdd(total, c.weight);
    }
    return balance;
}
} // namespace

CategoryBalance InteractiveFindingsNotifier::balanceForBar(const DisplayBarSpec& bar) const
{
    return sumForBar(bar, scoredContributions());
}

QList<QString> InteractiveFindingsNotifier::activeCategories() const
{
    QList<QString> seen;
    QSet<QString> present;
    for (const InteractiveFinding& f : findings()) {
        for (const InteractiveImplication& imp : f.implications) {
            if (!present.contains(imp.category)) {
                present.insert(imp.category);
                seen.append(imp.category);
            }
        }
    }
    const std::optional<QList<QString>>& order = state().spec ? state().spec->categoryOrder : std::nullopt;
    if (!order || order->isEmpty()) {
        return seen;
    }
    QList<QString> out;
    QSet<QString> taken;
    for (const QString& category : *order) {
        // A category listed twice is shown once: two groups would show every finding twice.
        if (present.contains(category) && !taken.contains(category)) {
            taken.insert(category);
            out.append(category);
        }
    }
    return out;
}

QList<CategoryBalance> InteractiveFindingsNotifier::displayedBalances() const
{
    QList<CategoryBalance> out;
    if (!state().spec) {
        return out;
    }
    const std::optional<QList<DisplayBarSpec>>& bars = state().spec->displayBars;
    // The contributions once for all bars.
    const QList<ScoredContribution> contributions = scoredContributions();
    if (bars && !bars->isEmpty()) {
        for (const DisplayBarSpec& bar : *bars) {
            out.append(sumForBar(bar, contributions));
        }
        return out;
    }
    for (const QString& category : activeCategories()) {
        out.append(sumForBar({category, QList<QString>{category}}, contributions));
    }
    return out;
}

QList<FindingGroup> InteractiveFindingsNotifier::findingsByCategory() const
{
    QList<FindingGroup> groups;
    const QList<QString> categories = activeCategories();
    QMap<QString, int> groupOf;
    for (const QString& category : categories) {
        groupOf.insert(category, static_cast<int>(groups.size()));
        groups.append({category, {}});
    }
    FindingGroup rest;
    for (const InteractiveFinding& f : findings()) {
        const auto it =
            f.implications.isEmpty() ? groupOf.constEnd() : groupOf.constFind(f.implications[0].category);
        if (it == groupOf.constEnd()) {
            rest.findings.append(f);
        } else {
            groups[*it].findings.append(f);
        }
    }
    if (!rest.findings.isEmpty()) {
        groups.append(std::move(rest));
    }
    return groups;
}

int InteractiveFindingsNotifier::totalNumericCount() const
{
    int count = 0;
    for (const InteractiveFinding& f : includedFindings()) {
        count += f.input.as<NumericInput>() ? 1 : 0;
    }
    return count;
}

int InteractiveFindingsNotifier::answeredNumericCount() const
{
    int count = 0;
    for (const InteractiveFinding& f : includedFindings()) {
        count += f.input.as<NumericInput>() && numericFor(f.id) ? 1 : 0;
    }
    return count;
}

double InteractiveFindingsNotifier::totalScore() const
{
    double total = 0;
    for (const InteractiveFinding& f : includedFindings()) {
        if (!f.input.as<NumericInput>()) {
            continue;
        }
        if (const auto answer = numericFor(f.id)) {
            total += effectiveScore(f, *answer);
        }
    }
    return total;
}

qint64 InteractiveFindingsNotifier::maxTotalScore() const
{
    qint64 total = 0;
    for (const InteractiveFinding& f : includedFindings()) {
        if (f.input.as<NumericInput>() && hasGradedResponses(f)) {
            total += highestScoreKey(f);
        }
    }
    return total;
}

int InteractiveFindingsNotifier::yesNoFailCount() const
{
    int count = 0;
    for (const InteractiveFinding& f : includedFindings()) {
        count += yesNoFails(f) ? 1 : 0;
    }
    return count;
}

QList<QString> InteractiveFindingsNotifier::flaggedCriticalYesNo() const
{
    QList<QString> out;
    for (const InteractiveFinding& f : includedFindings()) {
        if (f.isCritical && yesNoFails(f)) {
            out.append(f.testName);
        }
    }
    return out;
}

QList<FlaggedCriticalNumeric> InteractiveFindingsNotifier::flaggedCriticalNumeric() const
{
    QList<FlaggedCriticalNumeric> out;
    for (const InteractiveFinding& f : includedFindings()) {
        if (!f.isCritical || !f.input.as<NumericInput>()) {
            continue;
        }
        if (const auto answer = numericFor(f.id)) {
            const double score = effectiveScore(f, *answer);
            if (score > 0) {
                out.append({score, f.testName});
            }
        }
    }
    return out;
}

QList<QString> InteractiveFindingsNotifier::activeFindingCategories() const
{
    QList<QString> out;
    QSet<QString> seen;
    for (const InteractiveFinding& f : includedFindings()) {
        if (f.category && !f.category->isEmpty() && !seen.contains(*f.category)) {
            seen.insert(*f.category);
            out.append(*f.category);
        }
    }
    return out;
}

QMap<QString, int> InteractiveFindingsNotifier::categoryTotalCounts() const
{
    QMap<QString, int> out;
    for (const InteractiveFinding& f : includedFindings()) {
        if (f.category && !f.category->isEmpty()) {
            out[*f.category] += 1;
        }
    }
    return out;
}

QMap<QString, int> InteractiveFindingsNotifier::categoryFlaggedCounts() const
{
    QMap<QString, int> out;
    for (const InteractiveFinding& f : includedFindings()) {
        if (f.category && !f.category->isEmpty() && isFlagged(f)) {
            out[*f.category] += 1;
        }
    }
    return out;
}

std::optional<QString> InteractiveFindingsNotifier::matchedTotalLabel() const
{
    if (!state().spec) {
        return std::nullopt;
    }
    return bestLabel(state().spec->totalThresholds, totalScore());
}

std::optional<QString> InteractiveFindingsNotifier::matchedCriticalLabel() const
{
    if (!state().spec) {
        return std::nullopt;
    }
    const auto flagged = flaggedCriticalNumeric().size() + flaggedCriticalYesNo().size();
    return bestLabel(state().spec->criticalThresholds, static_cast<double>(flagged));
}

std::optional<QString> InteractiveFindingsNotifier::matchedCategoryLabel(const QString& category,
                                                                         int flaggedCount) const
{
    if (!state().spec) {
        return std::nullopt;
    }
    return bestLabel<CategoryThreshold>(
        state().spec->categoryThresholds, flaggedCount,
        [&category](const CategoryThreshold& t) { return t.category == category; });
}

bool InteractiveFindingsNotifier::scoresVisible() const
{
    return !state().spec || !state().spec->hideValues || state().showScore;
}

} // namespace qb
