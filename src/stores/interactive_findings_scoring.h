#pragma once

#include "stores/interactive_findings_store.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <cstddef>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace qb {

// Wide enough for the sum of any number of 64-bit weights.
__extension__ typedef __int128 WideWeight;

// The sum of two weights, held at the 64-bit bound it would pass instead of overflowing.
qint64 saturatingAdd(qint64 a, qint64 b);

// The findings of a panel in item order, read where they stand in its items. The items are shared
// with the interactive panel they came from, never copied, so taking a newly edited panel of
// thousands of findings costs one walk over them instead of a copy of each.
class PanelFindings
{
public:
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = InteractiveFinding;
        using difference_type = std::ptrdiff_t;
        using pointer = const InteractiveFinding*;
        using reference = const InteractiveFinding&;

        Iterator() = default;
        explicit Iterator(std::vector<const InteractiveFinding*>::const_iterator at) : m_at(at) {}
        reference operator*() const { return **m_at; }
        pointer operator->() const { return *m_at; }
        Iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++m_at;
            return before;
        }
        bool operator==(const Iterator& other) const = default;

    private:
        std::vector<const InteractiveFinding*>::const_iterator m_at;
    };

    PanelFindings() = default;
    explicit PanelFindings(const QList<PanelItem>& items);

    qsizetype size() const { return static_cast<qsizetype>(m_findings.size()); }
    bool isEmpty() const { return m_findings.empty(); }
    const InteractiveFinding& operator[](qsizetype i) const { return *m_findings[static_cast<size_t>(i)]; }
    Iterator begin() const { return Iterator(m_findings.cbegin()); }
    Iterator end() const { return Iterator(m_findings.cend()); }

private:
    // Holds the items' data, which is only ever read, so the pointers into it stay valid.
    QList<PanelItem> m_items;
    std::vector<const InteractiveFinding*> m_findings;
};

// The scores of one state of the answers, kept up to date as the answers change: what depends on
// the panel alone is worked out once when the panel comes, and an answer changes only what its
// finding adds, so that an answer costs the same in a panel of any length. Every result equals
// working it out from the whole state, to the last bit: sums that could saturate or round
// differently in another order are worked out in item order again.
class FindingsScoring
{
public:
    // Everything anew: another panel, another content, or every answer changed.
    void rebuild(const InteractiveFindingsState& state);
    // The answers of the findings with this id are now those of state.
    void rescore(const InteractiveFindingsState& state, const QString& findingId);

    const PanelFindings& findings() const { return m_findings; }
    // The first unanswered finding in the output after the first one in the output with that id,
    // in item order.
    std::optional<QString> nextUnansweredAfter(const InteractiveFindingsState& state,
                                               const QString& findingId) const;
    QList<ScoredContribution> scoredContributions() const;
    const QList<QString>& activeCategories() const { return m_activeCategories; }
    QList<CategoryBalance> displayedBalances() const;

    int totalNumericCount() const { return m_totalNumeric; }
    int answeredNumericCount() const { return m_answeredNumeric; }
    double totalScore() const;
    qint64 maxTotalScore() const { return m_maxTotal; }

    int yesNoFailCount() const { return m_yesNoFails; }
    QList<QString> flaggedCriticalYesNo() const;
    QList<FlaggedCriticalNumeric> flaggedCriticalNumeric() const;
    int flaggedCriticalCount() const
    {
        return static_cast<int>(m_criticalYesNo.size() + m_criticalNumeric.size());
    }

    const QList<QString>& activeFindingCategories() const { return m_findingCategories; }
    const QMap<QString, int>& categoryTotalCounts() const { return m_categoryTotals; }
    const QMap<QString, int>& categoryFlaggedCounts() const { return m_categoryFlagged; }

    // --- The rules, on any state.
    static bool yesNoFails(const InteractiveFindingsState& state, const InteractiveFinding& finding);
    static bool isFlagged(const InteractiveFindingsState& state, const InteractiveFinding& finding);
    static double effectiveScore(const InteractiveFinding& finding, double x);
    // The contributions of one finding, in the order the scoring lists them.
    static QList<ScoredContribution> contributionsOf(const InteractiveFindingsState& state,
                                                     const InteractiveFinding& finding, int index);
    // The bar's balance summed in the contributions' order, saturating as it goes.
    static CategoryBalance sumForBar(const DisplayBarSpec& bar,
                                     const QList<ScoredContribution>& contributions);

private:
    // What one finding adds with the answers it has now.
    struct FindingScore
    {
        QList<ScoredContribution> contributions;
        bool flagged = false;
        bool fails = false;
        // The effective score of an answered numeric finding.
        std::optional<double> numeric;
    };
    // The totals of one side of a bar, exact: while neither the positive nor the negative part
    // leaves 64 bits, no running total in any order can have saturated, and their sum is the
    // total. Otherwise the bar is summed in order again.
    struct Side
    {
        WideWeight positive = 0;
        WideWeight negative = 0;
    };

    void rebuildPanel(const InteractiveFindingsState& state);
    // The bars shown and which of them each category feeds.
    void rebuildBars(const InteractivePanelSpec& spec);
    // What the findings give whatever the answers: counts, maxima, categories.
    void countFindings();
    FindingScore scoreOf(const InteractiveFindingsState& state, int index) const;
    void apply(int index, const FindingScore& score, int sign);
    // The counts and scores only findings in the output take part in.
    void applyIncluded(int index, const FindingScore& score, int sign);
    void addToBars(const ScoredContribution& contribution, int sign);

    // --- The panel's own.
    PanelFindings m_findings;
    QHash<QString, QList<int>> m_indexesOf;
    QList<QString> m_activeCategories;
    QList<DisplayBarSpec> m_bars;
    // The bars each category feeds, once each; bars without sources take every category.
    QHash<QString, QList<int>> m_barsOfCategory;
    QList<int> m_barsOfAll;
    int m_totalNumeric = 0;
    qint64 m_maxTotal = 0;
    QList<QString> m_findingCategories;
    QMap<QString, int> m_categoryTotals;

    // --- From the answers.
    std::vector<FindingScore> m_scores;
    std::set<int> m_contributing;
    std::vector<std::array<Side, 2>> m_barSides;
    int m_answeredNumeric = 0;
    // Effective scores of the answered included numeric findings by position.
    std::map<int, double> m_numericScores;
    // While every such score is a small whole number their sum is exact in any order.
    qint64 m_wholeSum = 0;
    int m_notWhole = 0;
    int m_yesNoFails = 0;
    std::set<int> m_criticalYesNo;
    std::map<int, double> m_criticalNumeric;
    QMap<QString, int> m_categoryFlagged;
};

} // namespace qb
