#include "stores/interactive_findings_scoring.h"
#include "stores/interactive_findings_store.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace qb {

namespace {

QString number(qint64 value)
{
    return QString::number(value);
}

// Nothing when no finding has a rationale; else a blank line, the heading and one line each.
void appendRationale(QStringList& lines, const QList<InteractiveFinding>& findings)
{
    QStringList entries;
    for (const InteractiveFinding& f : findings) {
        const QString rationale = f.clinicalRationale.value_or(QString()).trimmed();
        if (!rationale.isEmpty()) {
            entries.append(QStringLiteral("  • ") + f.testName + QStringLiteral(": ") + rationale);
        }
    }
    if (entries.isEmpty()) {
        return;
    }
    lines.append(QString());
    lines.append(QStringLiteral("Clinical Rationale:"));
    lines.append(entries);
}

// The prefix (and a blank line), the title line and a blank line, the description (and a blank line).
void appendHeader(QStringList& lines, const InteractivePanelSpec& spec, const QString& title,
                  bool includePrefix, bool includeDescription)
{
    if (includePrefix && spec.reviewPrefix && !spec.reviewPrefix->isEmpty()) {
        lines.append(*spec.reviewPrefix);
        lines.append(QString());
    }
    lines.append(title + QStringLiteral(" Assessment"));
    lines.append(QString());
    const QString description = spec.attributionText.value_or(QString()).trimmed();
    if (includeDescription && !description.isEmpty()) {
        lines.append(description);
        lines.append(QString());
    }
}

// A blank line and the suffix, when there is one.
void appendSuffix(QStringList& lines, const InteractivePanelSpec& spec, bool includeSuffix)
{
    if (includeSuffix && spec.reviewSuffix && !spec.reviewSuffix->isEmpty()) {
        lines.append(QString());
        lines.append(*spec.reviewSuffix);
    }
}

// One line per bar with answers: its side and its share ("Motor: R (2/3)").
void appendBalances(QStringList& lines, const InteractiveFindingsNotifier& store)
{
    bool anyBalance = false;
    for (const CategoryBalance& b : store.displayedBalances()) {
        // Weights are 64-bit and a bar's sides may each be near the top: the total saturates, as
        // the sums do, instead of overflowing.
        const qint64 total = saturatingAdd(b.left, b.right);
        if (total <= 0) {
            continue;
        }
        anyBalance = true;
        const QString direction = b.right > b.left   ? QStringLiteral("R")
                                  : b.left > b.right ? QStringLiteral("L")
                                                     : QStringLiteral("Balanced");
        lines.append(b.label + QStringLiteral(": ") + direction + QStringLiteral(" (") +
                     number(std::max(b.left, b.right)) + QLatin1Char('/') + number(total) + QLatin1Char(')'));
    }
    if (!anyBalance) {
        lines.append(QStringLiteral("No findings selected."));
    }
}

// The bars, each finding's contribution, and the rationale of the findings that contributed.
void appendVisualSummary(QStringList& lines, const InteractiveFindingsNotifier& store, bool includeRationale)
{
    appendBalances(lines, store);
    const QList<ScoredContribution> contributions = store.scoredContributions();
    if (!contributions.isEmpty()) {
        lines.append(QString());
        lines.append(QStringLiteral("Findings:"));
        for (const ScoredContribution& c : contributions) {
            lines.append(c.finding.testName + QStringLiteral(" (") + interactiveSideLabel(c.side) +
                         QStringLiteral(") → ") + c.category + QStringLiteral(": ") +
                         interactiveSideLabel(c.impliedSide));
        }
    }
    if (includeRationale) {
        QList<InteractiveFinding> contributing;
        QSet<int> seen;
        for (const ScoredContribution& c : contributions) {
            if (!seen.contains(c.findingIndex)) {
                seen.insert(c.findingIndex);
                contributing.append(c.finding);
            }
        }
        appendRationale(lines, contributing);
    }
}

// The included numeric and yes/no findings, and which of them are answered.
struct ScoredFindings
{
    QList<InteractiveFinding> numeric;
    QList<InteractiveFinding> yesNo;
    QList<InteractiveFinding> answered;
    bool numericAnswered = false;
    bool yesNoAnswered = false;
};

ScoredFindings scoredFindings(const InteractiveFindingsNotifier& store,
                              const QList<InteractiveFinding>& included)
{
    ScoredFindings scored;
    for (const InteractiveFinding& f : included) {
        const bool isNumeric = f.input.as<NumericInput>() != nullptr;
        const bool isYesNo = f.input.as<YesNoInput>() != nullptr;
        if (!isNumeric && !isYesNo) {
            continue;
        }
        (isNumeric ? scored.numeric : scored.yesNo).append(f);
        if (store.isAnswered(f)) {
            (isNumeric ? scored.numericAnswered : scored.yesNoAnswered) = true;
            scored.answered.append(f);
        }
    }
    return scored;
}

// The grade with its maximum when every numeric finding is graded, the graded count, the absent
// criteria and the combined score, each when its findings are answered.
void appendScores(QStringList& lines, const InteractiveFindingsNotifier& store, const ScoredFindings& scored)
{
    const qint64 total = InteractiveFindingsNotifier::wholeNumber(store.totalScore());
    const int fails = store.yesNoFailCount();
    if (!scored.numeric.isEmpty() && scored.numericAnswered) {
        QString grade = QStringLiteral("Grade Score: ") + number(total);
        const bool allGraded =
            std::all_of(scored.numeric.begin(), scored.numeric.end(), [](const InteractiveFinding& f) {
                return InteractiveFindingsNotifier::hasGradedResponses(f);
            });
        if (allGraded) {
            grade += QStringLiteral(" / ") + number(store.maxTotalScore());
        }
        lines.append(grade);
        lines.append(QStringLiteral("Graded: ") + number(store.answeredNumericCount()) +
                     QStringLiteral(" / ") + number(scored.numeric.size()));
    }
    if (!scored.yesNo.isEmpty() && scored.yesNoAnswered) {
        lines.append(QStringLiteral("Criteria Absent: ") + number(fails) + QStringLiteral(" / ") +
                     number(scored.yesNo.size()));
    }
    if (!scored.numeric.isEmpty() && scored.yesNoAnswered) {
        lines.append(QStringLiteral("Combined Score: ") + number(fails + total));
    }
}

// The total's label, and the critical label where no category tallies take its place.
void appendInterpretation(QStringList& lines, const InteractiveFindingsNotifier& store, bool hasCategories)
{
    const std::optional<QString> totalLabel = store.matchedTotalLabel();
    const std::optional<QString> criticalLabel = hasCategories ? std::nullopt : store.matchedCriticalLabel();
    if (!totalLabel && !criticalLabel) {
        return;
    }
    lines.append(QString());
    lines.append(QStringLiteral("Interpretation:"));
    if (totalLabel) {
        lines.append(QStringLiteral("  ") + *totalLabel);
    }
    if (criticalLabel) {
        lines.append(QStringLiteral("  Critical: ") + *criticalLabel);
    }
}

// One line per category: flagged of all, with the category's label for that count.
void appendCategoryTallies(QStringList& lines, const InteractiveFindingsNotifier& store,
                           const QList<QString>& categories)
{
    const QMap<QString, int> totals = store.categoryTotalCounts();
    const QMap<QString, int> flagged = store.categoryFlaggedCounts();
    lines.append(QString());
    lines.append(QStringLiteral("⚠️ Category Tallies:"));
    for (const QString& category : categories) {
        const int count = flagged.value(category, 0);
        QString line = QStringLiteral("  ") + category + QStringLiteral(": ") + number(count) +
                       QLatin1Char('/') + number(totals.value(category, 0)) + QStringLiteral(" flagged");
        if (const auto label = store.matchedCategoryLabel(category, count)) {
            line += QStringLiteral(" — ") + *label;
        }
        lines.append(line);
    }
}

// The flagged critical findings, numeric ones with their score; nothing when none is flagged.
void appendCriticalItems(QStringList& lines, const InteractiveFindingsNotifier& store)
{
    const QList<FlaggedCriticalNumeric> criticalNumeric = store.flaggedCriticalNumeric();
    const QList<QString> criticalYesNo = store.flaggedCriticalYesNo();
    if (criticalNumeric.isEmpty() && criticalYesNo.isEmpty()) {
        return;
    }
    lines.append(QString());
    lines.append(QStringLiteral("⚠️ Critical Items Flagged:"));
    for (const FlaggedCriticalNumeric& item : criticalNumeric) {
        lines.append(QStringLiteral("  • ") + item.testName + QStringLiteral(": ") +
                     number(InteractiveFindingsNotifier::wholeNumber(item.score)));
    }
    for (const QString& name : criticalYesNo) {
        lines.append(QStringLiteral("  • ") + name);
    }
}

// The scores, their interpretation, the category tallies or the critical items, and the rationale
// of the answered findings; a single line when nothing is answered.
void appendScoreSummary(QStringList& lines, const InteractiveFindingsNotifier& store,
                        const ScoredFindings& scored, bool includeRationale)
{
    if (!scored.numericAnswered && !scored.yesNoAnswered) {
        lines.append(QStringLiteral("No questions answered."));
        return;
    }
    appendScores(lines, store, scored);
    const QList<QString> categories = store.activeFindingCategories();
    appendInterpretation(lines, store, !categories.isEmpty());
    if (!categories.isEmpty()) {
        appendCategoryTallies(lines, store, categories);
    } else {
        appendCriticalItems(lines, store);
    }
    if (includeRationale) {
        appendRationale(lines, scored.answered);
    }
}

} // namespace

QString InteractiveFindingsNotifier::buildSummaryText(const SummaryOptions& options) const
{
    const InteractiveFindingsState& s = state();
    if (!s.spec) {
        return {};
    }
    const InteractivePanelSpec& spec = *s.spec;
    const bool includeRationale = options.includeRationale.value_or(spec.includeRationaleInReview);

    QStringList lines;
    appendHeader(lines, spec, s.title.value_or(QString()), options.includePrefix.value_or(true),
                 options.includeDescription.value_or(spec.includeDescription));
    if (spec.displayVisualSummary) {
        appendVisualSummary(lines, *this, includeRationale);
    } else {
        appendScoreSummary(lines, *this, scoredFindings(*this, includedFindings()), includeRationale);
    }
    appendSuffix(lines, spec, options.includeSuffix.value_or(true));
    return lines.join(QLatin1Char('\n'));
}

} // namespace qb
