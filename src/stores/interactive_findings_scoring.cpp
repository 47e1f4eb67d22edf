/*
 * Keeps a panel's scores current as answers change. rebuild first resets everything and works out
 * what depends on the panel alone: findings in item order, each id's indexes, the bars and which
 * categories feed them, counts and maxima. It then scores each answered finding. rescore
 * recomputes one id's FindingScore, removes the old effect with sign -1 and adds the new one with
 * +1. Bar totals are held exactly in 128-bit positive and negative parts, and only fall back to a
 * saturating sum in item order when a part leaves 64 bits.
 */
#include "stores/interactive_findings_scoring.h"

#include <algorithm>

#include <QSet>

#include <cmath>
#include <limits>

namespace qb {

namespace {

// The bounds that saturating arithmetic clamps to.
constexpr qint64 kMaxWeight = std::numeric_limits<qint64>::max();
constexpr qint64 kMinWeight = std::numeric_limits<qint64>::min();
// Whole scores up to 2^31, at most 2^20 of them: every running total stays below 2^53, where a
// double holds every whole number exactly.
constexpr double kWholeScoreLimit = 2147483648.0;
// 2^20 scores of magnitude below 2^31 sum below 2^51, inside the exact range of a double.
constexpr size_t kWholeScoreCount = size_t(1) << 20;

// On overflow the true product's sign follows the operands' signs: -2^62 times 4 gives kMinWeight,
// and -2^62 times -4 gives kMaxWeight.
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

// A rule of oppositeSide credits the other side of the one answered; any other rule keeps the
// answered side.
InteractiveSide impliedSide(InteractiveSide side, InteractiveSideRule::Value rule)
{
    return rule == InteractiveSideRule::oppositeSide ? otherSide(side) : side;
}

// 3.0 passes; 3.5 and 2^31 fail. NaN fails the trunc comparison and infinity fails the bound.
bool isWholeScore(double x)
{
    return std::trunc(x) == x && std::abs(x) < kWholeScoreLimit;
}

int sideSlot(InteractiveSide side)
{
    return side == InteractiveSide::left ? 0 : 1;
}

// The categories of every implication, in the panel's order when it has one.
QList<QString> activeCategoriesOf(const InteractivePanelSpec& spec, const PanelFindings& findings)
{
    // Categories are collected in first-seen order over findings and their implications.
    QList<QString> seen;
    QSet<QString> present;
    for (const InteractiveFinding& f : findings) {
        for (const InteractiveImplication& imp : f.implications) {
            if (!present.contains(imp.category)) {
                present.insert(imp.category);
                seen.append(imp.category);
            }
        }
    }
    const std::optional<QList<QString>>& order = spec.categoryOrder;
    // With an order given, only categories listed there and present are kept, so a present
    // category the order omits gets no group.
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

} // namespace

PanelFindings::PanelFindings(const QList<PanelItem>& items) : m_items(items)
{
    // Read through a const list: a write access would detach it from the panel's own list.
    const QList<PanelItem>& shared = m_items;
    m_findings.reserve(static_cast<size_t>(shared.size()));
    for (const PanelItem& item : shared) {
        if (const auto* finding = item.as<FindingItem>()) {
            // The pointers lead into this object's own list, whose shared data is only ever read,
            // so they stay valid.
            m_findings.push_back(&finding->finding);
        }
    }
}

// Overflow needs both operands of the same sign, so b's sign tells the direction: max plus 1 gives
// kMaxWeight, min plus -1 gives kMinWeight.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (__builtin_add_overflow(a, b, &out)) {
        return b > 0 ? kMaxWeight : kMinWeight;
    }
    return out;
}

// --- The rules

bool FindingsScoring::yesNoFails(const InteractiveFindingsState& state, const InteractiveFinding& finding)
{
    // Only yes/no findings can fail. An answered one fails when no failing answer is set (any
    // answer fails) or when its answer equals that failing answer; an unanswered one never fails.
    const auto* input = finding.input.as<YesNoInput>();
    if (!input) {
        return false;
    }
    const auto it = state.yesNoAnswers.constFind(finding.id);
    return it != state.yesNoAnswers.constEnd() && (!input->failingAnswer || *it == *input->failingAnswer);
}

bool FindingsScoring::isFlagged(const InteractiveFindingsState& state, const InteractiveFinding& finding)
{
    if (const auto* input = finding.input.as<NumericInput>()) {
        const auto it = state.numericAnswers.constFind(finding.id);
        if (it == state.numericAnswers.constEnd()) {
            return false;
        }
        // A numeric finding is flagged as soon as any one threshold matches its answer.
        for (const NumericThreshold& t : input->thresholds) {
            if (thresholdMatches(t, *it)) {
                return true;
            }
        }
        return false;
    }
    // Side-select and graded findings reach here too, and are never flagged because yesNoFails is
    // false for them.
    return yesNoFails(state, finding);
}

double FindingsScoring::effectiveScore(const InteractiveFinding& finding, double x)
{
    // Reverse scoring mirrors the answer against the highest graded key: with a highest key of 4,
    // an answer of 1 scores 3.
    if (finding.reverseScore && InteractiveFindingsNotifier::hasGradedResponses(finding)) {
        return InteractiveFindingsNotifier::highestScoreKey(finding) - x;
    }
    return x;
}

QList<ScoredContribution> FindingsScoring::contributionsOf(const InteractiveFindingsState& state,
                                                           const InteractiveFinding& f, int index)
{
    QList<ScoredContribution> out;
    // Each implication gives one contribution, weighted by factor times the implication's weight,
    // saturated.
    const auto add = [&](InteractiveSide side, qint64 factor) {
        for (const InteractiveImplication& imp : f.implications) {
            out.append({f, imp.category, side, impliedSide(side, imp.rule), saturatingMul(factor, imp.weight),
                        index});
        }
    };
    const auto& kind = f.input.kind();
    if (std::holds_alternative<SideSelectInput>(kind)) {
        const auto it = state.selections.constFind(f.id);
        if (it != state.selections.constEnd()) {
            add(*it, 1);
        }
    } else if (const auto* graded = f.input.as<GradedBySideInput>()) {
        // Each side and failure type counted at least once contributes: a type weight of 2 counted
        // 3 times gives factor 6.
        for (const InteractiveSide side : {InteractiveSide::left, InteractiveSide::right}) {
            for (const GradedFailureType& type : graded->failureTypes) {
                const int count =
                    state.gradedCounts.value(InteractiveFindingsState::gradedKey(f.id, side, type.id), 0);
                if (count >= 1) {
                    add(side, saturatingMul(type.weight, count));
                }
            }
        }
    } else if (isFlagged(state, f)) {
        // Yes/no and numeric findings have no side of their own: they count as right.
        add(InteractiveSide::right, 1);
    }
    return out;
}

CategoryBalance FindingsScoring::sumForBar(const DisplayBarSpec& bar,
                                           const QList<ScoredContribution>& contributions)
{
    CategoryBalance balance{bar.label, 0, 0};
    for (const ScoredContribution& c : contributions) {
        // A bar without source categories takes every contribution.
        if (bar.sourceCategories && !bar.sourceCategories->contains(c.category)) {
            continue;
        }
        qint64& total = c.impliedSide == InteractiveSide::left ? balance.left : balance.right;
        // The saturation happens at each step, so order matters: max, then +1, then -1 gives
        // max-1, while -1 first gives max.
        total = saturatingAdd(total, c.weight);
    }
    return balance;
}

// --- Keeping up

std::optional<QString> FindingsScoring::nextUnansweredAfter(const InteractiveFindingsState& state,
                                                            const QString& findingId) const
{
    const auto found = m_indexesOf.constFind(findingId);
    if (found == m_indexesOf.constEnd()) {
        return std::nullopt;
    }
    // The indexes of an id are in item order.
    const auto first = std::find_if(found->begin(), found->end(),
                                    [this](int index) { return m_findings[index].includeInOutput; });
    if (first == found->end()) {
        return std::nullopt;
    }
    // The search goes forward only and does not wrap, so there is no result after the last
    // unanswered finding.
    for (qsizetype i = *first + 1; i < m_findings.size(); ++i) {
        const InteractiveFinding& f = m_findings[i];
        if (f.includeInOutput && !state.isAnswered(f)) {
            return f.id;
        }
    }
    return std::nullopt;
}

void FindingsScoring::rebuildPanel(const InteractiveFindingsState& state)
{
    *this = FindingsScoring();
    if (!state.spec) {
        return;
    }
    // Answer-derived state is cleared too, so a state without a spec leaves every result empty.
    m_findings = PanelFindings(state.spec->items);
    m_activeCategories = activeCategoriesOf(*state.spec, m_findings);
    rebuildBars(*state.spec);
    countFindings();
    // One empty score per finding, so the first removal with sign -1 takes nothing away.
    m_scores.resize(static_cast<size_t>(m_findings.size()));
}

void FindingsScoring::rebuildBars(const InteractivePanelSpec& spec)
{
    // Given display bars replace the default of one bar per active category.
    if (spec.displayBars && !spec.displayBars->isEmpty()) {
        m_bars = *spec.displayBars;
    } else {
        for (const QString& category : m_activeCategories) {
            m_bars.append({category, QList<QString>{category}});
        }
    }
    for (int b = 0; b < m_bars.size(); ++b) {
        if (!m_bars[b].sourceCategories) {
            m_barsOfAll.append(b);
            continue;
        }
        // A category listed twice in one bar is registered once, so addToBars does not add its
        // weight twice.
        QSet<QString> once;
        for (const QString& category : *m_bars[b].sourceCategories) {
            if (!once.contains(category)) {
                once.insert(category);
                m_barsOfCategory[category].append(b);
            }
        }
    }
    m_barSides.resize(static_cast<size_t>(m_bars.size()));
}

void FindingsScoring::countFindings()
{
    QSet<QString> seenCategories;
    for (int i = 0; i < m_findings.size(); ++i) {
        const InteractiveFinding& f = m_findings[i];
        // Every occurrence is indexed, including findings left out of the output, since ids may
        // repeat.
        m_indexesOf[f.id].append(i);
        if (!f.includeInOutput) {
            continue;
        }
        if (f.input.as<NumericInput>()) {
            ++m_totalNumeric;
            if (InteractiveFindingsNotifier::hasGradedResponses(f)) {
                // The maximum total sums the highest keys of graded numeric findings that are in
                // the output.
                m_maxTotal += InteractiveFindingsNotifier::highestScoreKey(f);
            }
        }
        if (f.category && !f.category->isEmpty()) {
            m_categoryTotals[*f.category] += 1;
            if (!seenCategories.contains(*f.category)) {
                seenCategories.insert(*f.category);
                m_findingCategories.append(*f.category);
            }
        }
    }
}

void FindingsScoring::rebuild(const InteractiveFindingsState& state)
{
    rebuildPanel(state);
    // Only the findings with an answer can add anything.
    QSet<QString> answered;
    for (auto it = state.selections.keyBegin(); it != state.selections.keyEnd(); ++it) {
        answered.insert(*it);
    }
    for (auto it = state.yesNoAnswers.keyBegin(); it != state.yesNoAnswers.keyEnd(); ++it) {
        answered.insert(*it);
    }
    for (auto it = state.numericAnswers.keyBegin(); it != state.numericAnswers.keyEnd(); ++it) {
        answered.insert(*it);
    }
    if (!state.gradedCounts.isEmpty()) {
        // A graded key cannot be split back into its finding's id, which may hold the separator.
        for (const InteractiveFinding& f : std::as_const(m_findings)) {
            if (f.input.as<GradedBySideInput>()) {
                answered.insert(f.id);
            }
        }
    }
    // Each finding is scored from an empty FindingScore, so every addition counts once.
    for (const QString& id : std::as_const(answered)) {
        rescore(state, id);
    }
}

void FindingsScoring::rescore(const InteractiveFindingsState& state, const QString& findingId)
{
    const auto found = m_indexesOf.constFind(findingId);
    if (found == m_indexesOf.constEnd()) {
        return;
    }
    for (const int index : *found) {
        // The new score is computed first; removing the stored one and adding the new one keeps
        // each running count equal to the sum over current scores.
        FindingScore next = scoreOf(state, index);
        apply(index, m_scores[static_cast<size_t>(index)], -1);
        apply(index, next, 1);
        m_scores[static_cast<size_t>(index)] = std::move(next);
    }
}

FindingsScoring::FindingScore FindingsScoring::scoreOf(const InteractiveFindingsState& state, int index) const
{
    const InteractiveFinding& f = m_findings[index];
    FindingScore score;
    score.contributions = contributionsOf(state, f, index);
    score.flagged = isFlagged(state, f);
    score.fails = yesNoFails(state, f);
    if (f.input.as<NumericInput>()) {
        const auto it = state.numericAnswers.constFind(f.id);
        if (it != state.numericAnswers.constEnd()) {
            score.numeric = effectiveScore(f, *it);
        }
    }
    return score;
}

void FindingsScoring::addToBars(const ScoredContribution& c, int sign)
{
    // The weight is widened before the sign is applied, so negating kMinWeight cannot overflow.
    const WideWeight weight = static_cast<WideWeight>(c.weight) * sign;
    const auto add = [&](int bar) {
        // The part is chosen by the weight's own sign, so a removal subtracts from the same part
        // its addition went to.
        Side& side = m_barSides[static_cast<size_t>(bar)][static_cast<size_t>(sideSlot(c.impliedSide))];
        (c.weight >= 0 ? side.positive : side.negative) += weight;
    };
    for (const int bar : std::as_const(m_barsOfAll)) {
        add(bar);
    }
    const auto it = m_barsOfCategory.constFind(c.category);
    if (it != m_barsOfCategory.constEnd()) {
        for (const int bar : *it) {
            add(bar);
        }
    }
}

void FindingsScoring::apply(int index, const FindingScore& score, int sign)
{
    const InteractiveFinding& f = m_findings[index];
    for (const ScoredContribution& c : score.contributions) {
        addToBars(c, sign);
    }
    // Only findings that contribute are tracked, so that scoredContributions can walk just those.
    if (!score.contributions.isEmpty()) {
        sign > 0 ? void(m_contributing.insert(index)) : void(m_contributing.erase(index));
    }
    if (f.includeInOutput) {
        applyIncluded(index, score, sign);
    }
}

void FindingsScoring::applyIncluded(int index, const FindingScore& score, int sign)
{
    const InteractiveFinding& f = m_findings[index];
    if (score.fails) {
        m_yesNoFails += sign;
        if (f.isCritical) {
            sign > 0 ? void(m_criticalYesNo.insert(index)) : void(m_criticalYesNo.erase(index));
        }
    }
    // Flag counts drop to zero on removal and are erased then, so the map lists only categories
    // with flagged findings.
    if (score.flagged && f.category && !f.category->isEmpty()) {
        int& count = m_categoryFlagged[*f.category];
        count += sign;
        if (count == 0) {
            m_categoryFlagged.remove(*f.category);
        }
    }
    if (score.numeric) {
        const double x = *score.numeric;
        m_answeredNumeric += sign;
        if (sign > 0) {
            m_numericScores[index] = x;
        } else {
            m_numericScores.erase(index);
        }
        // Whole scores go into an exact integer sum; a fractional score raises m_notWhole, which
        // sends totalScore down the in-order path.
        if (isWholeScore(x)) {
            m_wholeSum += sign * static_cast<qint64>(x);
        } else {
            m_notWhole += sign;
        }
        // A critical numeric finding is listed only while its effective score is above zero.
        if (f.isCritical && x > 0) {
            if (sign > 0) {
                m_criticalNumeric[index] = x;
            } else {
                m_criticalNumeric.erase(index);
            }
        }
    }
}

// --- Results

QList<ScoredContribution> FindingsScoring::scoredContributions() const
{
    QList<ScoredContribution> out;
    // std::set walks indexes in ascending order, so contributions come in item order, the same
    // order a sum over the whole state uses.
    for (const int index : m_contributing) {
        out.append(m_scores[static_cast<size_t>(index)].contributions);
    }
    return out;
}

QList<CategoryBalance> FindingsScoring::displayedBalances() const
{
    QList<CategoryBalance> out;
    std::optional<QList<ScoredContribution>> contributions;
    for (int b = 0; b < m_bars.size(); ++b) {
        const auto& sides = m_barSides[static_cast<size_t>(b)];
        const auto fits = [](const Side& s) {
            return s.positive <= kMaxWeight && s.negative >= kMinWeight;
        };
        // If both parts of both sides stayed within 64 bits, no running sum in any order could
        // have saturated, and the exact sum is the result.
        if (fits(sides[0]) && fits(sides[1])) {
            out.append({m_bars[b].label, static_cast<qint64>(sides[0].positive + sides[0].negative),
                        static_cast<qint64>(sides[1].positive + sides[1].negative)});
            continue;
        }
        if (!contributions) {
            contributions = scoredContributions();
        }
        // Otherwise the bar is summed again in item order with saturation, as sumForBar does over
        // the whole state.
        out.append(sumForBar(m_bars[b], *contributions));
    }
    return out;
}

double FindingsScoring::totalScore() const
{
    // An exact integer total equals the double sum in any order.
    if (m_notWhole == 0 && m_numericScores.size() <= kWholeScoreCount) {
        return static_cast<double>(m_wholeSum);
    }
    double total = 0;
    // std::map iterates in index order, matching a sum in item order.
    for (const auto& [index, x] : m_numericScores) {
        total += x;
    }
    return total;
}

QList<QString> FindingsScoring::flaggedCriticalYesNo() const
{
    QList<QString> out;
    for (const int index : m_criticalYesNo) {
        out.append(m_findings[index].testName);
    }
    return out;
}

QList<FlaggedCriticalNumeric> FindingsScoring::flaggedCriticalNumeric() const
{
    QList<FlaggedCriticalNumeric> out;
    for (const auto& [index, score] : m_criticalNumeric) {
        out.append({score, m_findings[index].testName});
    }
    return out;
}

} // namespace qb
