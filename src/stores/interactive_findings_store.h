#pragma once

#include "models/interactive_panel_spec.h"
#include "stores/observable_store.h"

#include <QList>
#include <QMap>
#include <QString>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace qb {

class FindingsScoring;

// A threshold whose value is not a finite number never matches: with NaN, "!=" would match
// every answer.
template <typename Threshold> bool thresholdMatches(const Threshold& threshold, double x)
{
    return std::isfinite(threshold.value) && threshold.evaluate(x);
}

// The answers given to the interactive panel on screen, in memory only. One immutable record,
// replaced whole on every change.
struct InteractiveFindingsState
{
    std::optional<QString> id;
    std::optional<InteractivePanelSpec> spec;
    std::optional<QString> title;
    QMap<QString, InteractiveSide> selections;
    // Keyed by gradedKey(); every count is at least 1.
    QMap<QString, int> gradedCounts;
    QMap<QString, bool> yesNoAnswers;
    // Always finite.
    QMap<QString, double> numericAnswers;
    bool showScore = false;

    // Finding id, side label and failure type id joined by "|".
    static QString gradedKey(const QString& findingId, InteractiveSide side, const QString& failureTypeId);

    bool hasAnySelection() const;
    // Whether the finding has an entry in the map of its input kind; graded-by-side never.
    bool isAnswered(const InteractiveFinding& finding) const;

    struct Changes
    {
        std::optional<InteractivePanelSpec> spec{};
        std::optional<QMap<QString, InteractiveSide>> selections{};
        std::optional<QMap<QString, int>> gradedCounts{};
        std::optional<QMap<QString, bool>> yesNoAnswers{};
        std::optional<QMap<QString, double>> numericAnswers{};
        std::optional<bool> showScore{};
    };
    // id and title are always kept.
    InteractiveFindingsState copyWith(const Changes& changes) const;
};

// One finding adding weight to one implication category, on the side its answer implies.
struct ScoredContribution
{
    InteractiveFinding finding;
    QString category;
    InteractiveSide side = InteractiveSide::left;
    InteractiveSide impliedSide = InteractiveSide::left;
    // Weights multiply (failure type x implication x count): kept wide and saturated so that
    // hostile weights in a file cannot overflow.
    qint64 weight = 0;
    // The finding's place in the list of findings; tells apart two findings that share an id.
    int findingIndex = 0;
};

struct CategoryBalance
{
    QString label;
    qint64 left = 0;
    qint64 right = 0;
};

struct FindingGroup
{
    // Empty for the trailing group of findings that fall in no category.
    QString category;
    QList<InteractiveFinding> findings;
};

struct FlaggedCriticalNumeric
{
    double score = 0;
    QString testName;
};

// The optional parts of the summary; a part left out takes the panel's own default
// (description and rationale) or is included (prefix and suffix).
struct SummaryOptions
{
    std::optional<bool> includeDescription{};
    std::optional<bool> includePrefix{};
    std::optional<bool> includeRationale{};
    std::optional<bool> includeSuffix{};
};

// The store of the answers and the owner of every scoring rule. Scoring reads the current state;
// what it adds up is kept up to date by each change, so an answer costs what its own finding adds
// whatever the panel's length. Without an interactive panel every result is empty or zero.
class InteractiveFindingsNotifier : public ObservableStore<InteractiveFindingsState>
{
public:
    // The application-wide store, created on first use and kept for the life of the process.
    static InteractiveFindingsNotifier& instance();

    InteractiveFindingsNotifier();
    ~InteractiveFindingsNotifier() override;

    // --- Changes

    // Nothing when that panel is already loaded; otherwise a fresh state for it.
    void loadPanel(const QString& panelId, const std::optional<QString>& title,
                   const InteractivePanelSpec& spec);
    // Keeps every answer, also those of findings that no longer exist.
    void updateSpec(const InteractivePanelSpec& spec);
    void reset();
    void revealScore();
    void hideScore();
    void setSelection(const QString& findingId, std::optional<InteractiveSide> side);
    void setYesNo(const QString& findingId, std::optional<bool> answer);
    // A value that is not finite is refused: the state stays as it is.
    void setNumeric(const QString& findingId, std::optional<double> value);
    // Count 0 or less removes the entry.
    void setGradedCount(const QString& findingId, InteractiveSide side, const QString& failureTypeId,
                        int count);

    // --- Queries

    std::optional<InteractiveSide> selectionFor(const QString& findingId) const;
    std::optional<bool> yesNoFor(const QString& findingId) const;
    std::optional<double> numericFor(const QString& findingId) const;
    int gradedCount(const QString& findingId, InteractiveSide side, const QString& failureTypeId) const;
    bool isAnswered(const InteractiveFinding& finding) const { return state().isAnswered(finding); }

    // The finding to scroll to after the change from previous to next: the first unanswered
    // included finding, in item order, after the one whose side, yes/no or numeric answer was
    // set. None for another panel, a cleared answer, a graded count or a finding left out.
    static std::optional<QString> autoScrollTarget(const InteractiveFindingsState& previous,
                                                   const InteractiveFindingsState& next);
    // The same from previous to the store's state, found from the answered finding's place instead
    // of from the start of the list: what a view asks on every answer.
    std::optional<QString> autoScrollTargetFrom(const InteractiveFindingsState& previous) const;

    // --- Scoring

    QList<ScoredContribution> scoredContributions() const;
    CategoryBalance balanceForBar(const DisplayBarSpec& bar) const;
    QList<QString> activeCategories() const;
    QList<CategoryBalance> displayedBalances() const;
    QList<FindingGroup> findingsByCategory() const;

    int totalNumericCount() const;
    int answeredNumericCount() const;
    double totalScore() const;
    qint64 maxTotalScore() const;

    int yesNoFailCount() const;
    QList<QString> flaggedCriticalYesNo() const;
    QList<FlaggedCriticalNumeric> flaggedCriticalNumeric() const;

    QList<QString> activeFindingCategories() const;
    QMap<QString, int> categoryTotalCounts() const;
    QMap<QString, int> categoryFlaggedCounts() const;

    std::optional<QString> matchedTotalLabel() const;
    std::optional<QString> matchedCriticalLabel() const;
    std::optional<QString> matchedCategoryLabel(const QString& category, int flaggedCount) const;

    // Score values show unless the panel hides them and the user has not revealed them.
    bool scoresVisible() const;

    // The plain text the review inserts into the notes. Fixed English whatever the interface
    // language: it is an output format.
    QString buildSummaryText(const SummaryOptions& options = {}) const;

    // --- Rules shared with the views

    // A score key read as a number; anything that is not a finite number reads as 0.
    static double scoreKeyValue(const QString& key);
    // A score key read as a whole number; anything else counts as 0.
    static int wholeScoreKey(const QString& key);
    // An empty set of graded responses counts as none.
    static bool hasGradedResponses(const InteractiveFinding& finding);
    // The highest whole-number score key; 0 without graded responses.
    static int highestScoreKey(const InteractiveFinding& finding);
    // A score written as a whole number, truncated toward zero and kept in range.
    static qint64 wholeNumber(double value);

private:
    // Replaces the state; the scores follow the answers of that finding only, or all of them.
    void commit(InteractiveFindingsState next, const std::optional<QString>& changedFinding);
    QList<InteractiveFinding> includedFindings() const;

    std::unique_ptr<FindingsScoring> m_scoring;
};

} // namespace qb
