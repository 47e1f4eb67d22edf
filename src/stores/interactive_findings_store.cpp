/*
 * Holds the answers to the interactive panel on screen as an InteractiveFindingsState that is
 * never edited in place: each change copies the current state with copyWith, edits the copy and
 * hands it to commit. commit brings the owned FindingsScoring up to date, either for the one
 * finding that changed or for the whole panel, before the new state is stored. The query methods
 * read the answer maps directly, and most scoring queries are passed on to the scoring object.
 * bestLabel picks the label for a score from the panel's thresholds. The auto-scroll helpers
 * compare a previous state with the next one to find the answer that was just set.
 */
#include "stores/interactive_findings_store.h"

#include "stores/interactive_findings_scoring.h"

#include "utils/number_text.h"

#include <QSet>

#include <functional>

#include <cmath>
#include <limits>

namespace qb {

namespace {

// Among the matching thresholds with a label, the highest value wins; on equal values the
// earlier one.
template <typename Threshold>
std::optional<QString> bestLabel(const QList<Threshold>& thresholds, double x,
                                 const std::function<bool(const Threshold&)>& take = {})
{
    // Pointing into the list is sound because the list is a const reference that outlives the
    // loop. Example: matching labelled thresholds with values 3 and 5 give the label of 5; two
    // matching at 5 give the earlier one, because the test is a strict ">".
    const Threshold* best = nullptr;
    for (const Threshold& t : thresholds) {
        // Thresholds without a label, those the optional filter refuses and those with a value
        // that is not finite are passed over before any value is compared.
        if (t.label.isEmpty() || (take && !take(t)) || !thresholdMatches(t, x)) {
            continue;
        }
        if (!best || t.value > best->value) {
            best = &t;
        }
    }
    return best ? std::optional<QString>(best->label) : std::nullopt;
}

// Built once on first call. loadPanel copies it, so a new panel starts with empty maps and
// showScore false.
const InteractiveFindingsState& initialState()
{
    static const InteractiveFindingsState state;
    return state;
}

} // namespace

QString InteractiveFindingsState::gradedKey(const QString& findingId, InteractiveSide side,
                                            const QString& failureTypeId)
{
    // Example: finding "f1", a side and failure type "t2" give "f1|<that side's label>|t2".
    return findingId + QLatin1Char('|') + interactiveSideLabel(side) + QLatin1Char('|') + failureTypeId;
}

bool InteractiveFindingsState::hasAnySelection() const
{
    // showScore does not count; only an entry in one of the four answer maps does.
    return !selections.isEmpty() || !gradedCounts.isEmpty() || !yesNoAnswers.isEmpty() ||
           !numericAnswers.isEmpty();
}

InteractiveFindingsState InteractiveFindingsState::copyWith(const Changes& c) const
{
    // Copying the state shares each QMap with the current state, as Qt containers are implicitly
    // shared. firstChanged relies on a map that was not replaced staying shared.
    InteractiveFindingsState next = *this;
    // A field left empty in Changes keeps its current value. A field that is set replaces it, even
    // with an empty map, which is how reset clears the answers.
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
    // The store is never deleted, so no destructor runs for it at process exit.
    static InteractiveFindingsNotifier* store = new InteractiveFindingsNotifier();
    return *store;
}

InteractiveFindingsNotifier::InteractiveFindingsNotifier() : m_scoring(std::make_unique<FindingsScoring>()) {}

InteractiveFindingsNotifier::~InteractiveFindingsNotifier() = default;

void InteractiveFindingsNotifier::commit(InteractiveFindingsState next,
                                         const std::optional<QString>& changedFinding)
{
    // The scores are brought up to date before the watchers hear of the change.
    if (changedFinding) {
        // The setters pass the id of the finding they changed. loadPanel, updateSpec and reset
        // pass none, because the spec or every map may have changed, so all scores are rebuilt.
        m_scoring->rescore(next, *changedFinding);
    } else {
        m_scoring->rebuild(next);
    }
    setState(std::move(next));
}

// --- Changes

void InteractiveFindingsNotifier::loadPanel(const QString& panelId, const std::optional<QString>& title,
                                            const InteractivePanelSpec& spec)
{
    // Returns before comparing specs, so loading the same panel again keeps its answers even when
    // a different spec is passed; updateSpec is the way to replace the spec.
    if (state().id == panelId) {
        return;
    }
    // Starting from the shared empty state drops every answer given to the previous panel.
    InteractiveFindingsState next = initialState();
    next.id = panelId;
    next.title = title;
    next.spec = spec;
    commit(std::move(next), std::nullopt);
}

void InteractiveFindingsNotifier::updateSpec(const InteractivePanelSpec& spec)
{
    commit(state().copyWith({.spec = spec}), std::nullopt);
}

void InteractiveFindingsNotifier::reset()
{
    // id, title and spec stay; every answer is cleared, and the score is hidden again.
    commit(state().copyWith({.selections = QMap<QString, InteractiveSide>(),
                             .gradedCounts = QMap<QString, int>(),
                             .yesNoAnswers = QMap<QString, bool>(),
                             .numericAnswers = QMap<QString, double>(),
                             .showScore = false}),
           std::nullopt);
}

void InteractiveFindingsNotifier::revealScore()
{
    // Goes straight to setState without commit: showScore changes no answer, so the scores need no
    // rescoring.
    setState(state().copyWith({.showScore = true}));
}

void InteractiveFindingsNotifier::hideScore()
{
    setState(state().copyWith({.showScore = false}));
}

void InteractiveFindingsNotifier::setSelection(const QString& findingId, std::optional<InteractiveSide> side)
{
    // This copy detaches from the state's map when it is changed, so firstChanged sees the new map
    // as no longer shared.
    QMap<QString, InteractiveSide> next = state().selections;
    if (side) {
        next.insert(findingId, *side);
    } else {
        next.remove(findingId);
    }
    commit(state().copyWith({.selections = std::move(next)}), findingId);
}

void InteractiveFindingsNotifier::setYesNo(const QString& findingId, std::optional<bool> answer)
{
    QMap<QString, bool> next = state().yesNoAnswers;
    if (answer) {
        next.insert(findingId, *answer);
    } else {
        next.remove(findingId);
    }
    commit(state().copyWith({.yesNoAnswers = std::move(next)}), findingId);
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
    commit(state().copyWith({.numericAnswers = std::move(next)}), findingId);
}

void InteractiveFindingsNotifier::setGradedCount(const QString& findingId, InteractiveSide side,
                                                 const QString& failureTypeId, int count)
{
    QMap<QString, int> next = state().gradedCounts;
    const QString key = InteractiveFindingsState::gradedKey(findingId, side, failureTypeId);
    // Keeps the rule that every stored count is at least 1. Zero or a negative count removes the
    // entry, and gradedCount then reads 0.
    if (count >= 1) {
        next.insert(key, count);
    } else {
        next.remove(key);
    }
    commit(state().copyWith({.gradedCounts = std::move(next)}), findingId);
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
    // A missing key reads as 0, matching the removal of counts below 1.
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
    // Any other input kind counts as unanswered, so autoScrollTarget can stop on it.
    return false;
}

namespace {
// The first key of next whose value is new or differs from previous; removed keys do not count.
// The keys are in order in both, so they are walked once side by side; a map the change left alone
// is still shared with its previous copy and is passed over at once.
template <typename V>
std::optional<QString> firstChanged(const QMap<QString, V>& previous, const QMap<QString, V>& next)
{
    // A shared map was not replaced by copyWith and cannot differ. An unshared map may still hold
    // the same entries, and the walk below settles that.
    if (next.isSharedWith(previous)) {
        return std::nullopt;
    }
    auto before = previous.constBegin();
    for (auto it = next.constBegin(); it != next.constEnd(); ++it) {
        // Moves previous forward to the first key not below the current key of next. Example:
        // previous {a, c}, next {a, b, c}: at "b" the cursor stops on "c", the keys differ, and
        // "b" is returned.
        while (before != previous.constEnd() && before.key() < it.key()) {
            ++before;
        }
        // A removed key is never visited, because only the keys of next are walked. Example:
        // previous {a, b}, next {a} returns none, so clearing an answer gives no scroll target.
        if (before == previous.constEnd() || before.key() != it.key() || !(before.value() == it.value())) {
            return it.key();
        }
    }
    return std::nullopt;
}

// The finding whose side, yes/no or numeric answer the change from previous to next set.
std::optional<QString> changedAnswer(const InteractiveFindingsState& previous,
                                     const InteractiveFindingsState& next)
{
    // There is no answer to follow without a loaded panel with a spec, or when the change switched
    // to another panel.
    if (!next.id || previous.id != next.id || !next.spec) {
        return std::nullopt;
    }
    // Checked in this order: side selections, then yes/no, then numeric. Graded counts are never
    // checked, so they never trigger a scroll.
    std::optional<QString> changed = firstChanged(previous.selections, next.selections);
    if (!changed) {
        changed = firstChanged(previous.yesNoAnswers, next.yesNoAnswers);
    }
    if (!changed) {
        changed = firstChanged(previous.numericAnswers, next.numericAnswers);
    }
    return changed;
}
} // namespace

std::optional<QString> InteractiveFindingsNotifier::autoScrollTarget(const InteractiveFindingsState& previous,
                                                                     const InteractiveFindingsState& next)
{
    const std::optional<QString> changed = changedAnswer(previous, next);
    if (!changed) {
        return std::nullopt;
    }
    // Set once the changed finding is reached. If that finding is left out of the output, it is
    // never reached and the result is none.
    bool after = false;
    // The items themselves, not a copy of every finding.
    for (const PanelItem& item : next.spec->items) {
        // Items that are not findings are skipped.
        const auto* findingItem = item.as<FindingItem>();
        if (!findingItem) {
            continue;
        }
        const InteractiveFinding& f = findingItem->finding;
        if (!f.includeInOutput) {
            continue;
        }
        if (!after) {
            // Only the first included finding with the changed id starts the search for an
            // unanswered one.
            after = f.id == *changed;
        } else if (!next.isAnswered(f)) {
            return f.id;
        }
    }
    return std::nullopt;
}

std::optional<QString>
InteractiveFindingsNotifier::autoScrollTargetFrom(const InteractiveFindingsState& previous) const
{
    // previous must be the state from just before the latest change; otherwise the comparison may
    // point at another finding or at none.
    const std::optional<QString> changed = changedAnswer(previous, state());
    if (!changed) {
        return std::nullopt;
    }
    return m_scoring->nextUnansweredAfter(state(), *changed);
}

// --- Rules shared with the views

double InteractiveFindingsNotifier::scoreKeyValue(const QString& key)
{
    // Anything parseFiniteNumber does not turn into a number reads as 0.
    return parseFiniteNumber(key).value_or(0.0);
}

int InteractiveFindingsNotifier::wholeScoreKey(const QString& key)
{
    bool ok = false;
    // Spaces are trimmed, so " 3 " reads as 3. "2.5", text, or a number outside int fails toInt
    // and reads as 0.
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
    // Starting from no value instead of 0 lets negative keys win. Example: keys "-2" and "-1" give
    // -1. Dereferencing highest is sound because the check above ensures there is at least one
    // key.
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

QList<InteractiveFinding> InteractiveFindingsNotifier::includedFindings() const
{
    // Copies the findings marked for output, in the order the scoring object gives them;
    // buildSummaryText reads them.
    QList<InteractiveFinding> out;
    for (const InteractiveFinding& f : m_scoring->findings()) {
        if (f.includeInOutput) {
            out.append(f);
        }
    }
    return out;
}

QList<ScoredContribution> InteractiveFindingsNotifier::scoredContributions() const
{
    return m_scoring->scoredContributions();
}

CategoryBalance InteractiveFindingsNotifier::balanceForBar(const DisplayBarSpec& bar) const
{
    // Sums over a fresh copy of every contribution on each call.
    return FindingsScoring::sumForBar(bar, scoredContributions());
}

QList<QString> InteractiveFindingsNotifier::activeCategories() const
{
    return m_scoring->activeCategories();
}

QList<CategoryBalance> InteractiveFindingsNotifier::displayedBalances() const
{
    return m_scoring->displayedBalances();
}

QList<FindingGroup> InteractiveFindingsNotifier::findingsByCategory() const
{
    QList<FindingGroup> groups;
    QMap<QString, int> groupOf;
    // Groups follow the order of activeCategories; groupOf maps each category to its group's
    // index.
    for (const QString& category : m_scoring->activeCategories()) {
        groupOf.insert(category, static_cast<int>(groups.size()));
        groups.append({category, {}});
    }
    FindingGroup rest;
    for (const InteractiveFinding& f : m_scoring->findings()) {
        // Only a finding's first implication decides its group. A finding with no implication, or
        // whose category is not active, goes to the trailing group.
        const auto it =
            f.implications.isEmpty() ? groupOf.constEnd() : groupOf.constFind(f.implications[0].category);
        if (it == groupOf.constEnd()) {
            rest.findings.append(f);
        } else {
            groups[*it].findings.append(f);
        }
    }
    // The trailing group is added only when it holds a finding, so its empty category name shows
    // only then.
    if (!rest.findings.isEmpty()) {
        groups.append(std::move(rest));
    }
    return groups;
}

int InteractiveFindingsNotifier::totalNumericCount() const
{
    return m_scoring->totalNumericCount();
}

int InteractiveFindingsNotifier::answeredNumericCount() const
{
    return m_scoring->answeredNumericCount();
}

double InteractiveFindingsNotifier::totalScore() const
{
    return m_scoring->totalScore();
}

qint64 InteractiveFindingsNotifier::maxTotalScore() const
{
    return m_scoring->maxTotalScore();
}

int InteractiveFindingsNotifier::yesNoFailCount() const
{
    return m_scoring->yesNoFailCount();
}

QList<QString> InteractiveFindingsNotifier::flaggedCriticalYesNo() const
{
    return m_scoring->flaggedCriticalYesNo();
}

QList<FlaggedCriticalNumeric> InteractiveFindingsNotifier::flaggedCriticalNumeric() const
{
    return m_scoring->flaggedCriticalNumeric();
}

QList<QString> InteractiveFindingsNotifier::activeFindingCategories() const
{
    return m_scoring->activeFindingCategories();
}

QMap<QString, int> InteractiveFindingsNotifier::categoryTotalCounts() const
{
    return m_scoring->categoryTotalCounts();
}

QMap<QString, int> InteractiveFindingsNotifier::categoryFlaggedCounts() const
{
    return m_scoring->categoryFlaggedCounts();
}

std::optional<QString> InteractiveFindingsNotifier::matchedTotalLabel() const
{
    if (!state().spec) {
        return std::nullopt;
    }
    // The running total is compared with the panel's total thresholds; the best matching label
    // wins.
    return bestLabel(state().spec->totalThresholds, totalScore());
}

std::optional<QString> InteractiveFindingsNotifier::matchedCriticalLabel() const
{
    if (!state().spec) {
        return std::nullopt;
    }
    // The count of flagged critical findings is converted to a double, so it can be compared with
    // the thresholds.
    return bestLabel(state().spec->criticalThresholds,
                     static_cast<double>(m_scoring->flaggedCriticalCount()));
}

std::optional<QString> InteractiveFindingsNotifier::matchedCategoryLabel(const QString& category,
                                                                         int flaggedCount) const
{
    if (!state().spec) {
        return std::nullopt;
    }
    // The template argument is written out because a lambda cannot be deduced as a std::function.
    // The filter keeps only thresholds for this category, and flaggedCount becomes the double
    // compared.
    return bestLabel<CategoryThreshold>(
        state().spec->categoryThresholds, flaggedCount,
        [&category](const CategoryThreshold& t) { return t.category == category; });
}

bool InteractiveFindingsNotifier::scoresVisible() const
{
    // Without a spec there is nothing to hide, so the scores show.
    return !state().spec || !state().spec->hideValues || state().showScore;
}

} // namespace qb
