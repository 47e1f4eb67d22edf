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

} // namespace

QString InteractiveFindingsNotifier::buildSummaryText(const SummaryOptions& options) const
{
    const InteractiveFindingsState& s = state();
    if (!s.spec) {
        return {};
    }
    const InteractivePanelSpec& spec = *s.spec;
    const bool includeDescription = options.includeDescription.value_or(spec.includeDescription);
    const bool includeRationale = options.includeRationale.value_or(spec.includeRationaleInReview);
    const bool includePrefix = options.includePrefix.value_or(true);
    const bool includeSuffix = options.includeSuffix.value_or(true);

    QStringList lines;
    if (includePrefix && spec.reviewPrefix && !spec.reviewPrefix->isEmpty()) {
        lines.append(*spec.reviewPrefix);
        lines.append(QString());
    }
    lines.append(s.title.value_or(QString()) + QStringLiteral(" Assessment"));
    lines.append(QString());
    const QString description = spec.attributionText.value_or(QString()).trimmed();
    if (includeDescription && !description.isEmpty()) {
        lines.append(description);
        lines.append(QString());
    }

    if (spec.displayVisualSummary) {
        bool anyBalance = false;
        for (const CategoryBalance& b : displayedBalances()) {
            const qint64 total = b.left + b.right;
            if (total <= 0) {
                continue;
            }
            anyBalance = true;
            const QString direction = b.right > b.left   ? QStringLiteral("R")
                                      : b.left > b.right ? QStringLiteral("L")
                                                         : QStringLiteral("Balanced");
            lines.append(b.label + QStringLiteral(": ") + direction + QStringLiteral(" (") +
                         number(std::max(b.left, b.right)) + QLatin1Char('/') + number(total) +
                         QLatin1Char(')'));
        }
        if (!anyBalance) {
            lines.append(QStringLiteral("No findings selected."));
        }
        const QList<ScoredContribution> contributions = scoredContributions();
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
    } else {
        QList<InteractiveFinding> numeric;
        QList<InteractiveFinding> yesNo;
        QList<InteractiveFinding> answered;
        bool numericAnswered = false;
        bool yesNoAnswered = false;
        for (const InteractiveFinding& f : includedFindings()) {
            const bool isNumeric = f.input.as<NumericInput>() != nullptr;
            const bool isYesNo = f.input.as<YesNoInput>() != nullptr;
            if (!isNumeric && !isYesNo) {
                continue;
            }
            (isNumeric ? numeric : yesNo).append(f);
            if (isAnswered(f)) {
                (isNumeric ? numericAnswered : yesNoAnswered) = true;
                answered.append(f);
            }
        }
        if (!numericAnswered && !yesNoAnswered) {
            lines.append(QStringLiteral("No questions answered."));
        } else {
            const qint64 total = wholeNumber(totalScore());
            const int fails = yesNoFailCount();
            if (!numeric.isEmpty() && numericAnswered) {
                QString grade = QStringLiteral("Grade Score: ") + number(total);
                const bool allGraded =
                    std::all_of(numeric.begin(), numeric.end(),
                                [](const InteractiveFinding& f) { return hasGradedResponses(f); });
                if (allGraded) {
                    grade += QStringLiteral(" / ") + number(maxTotalScore());
                }
                lines.append(grade);
                lines.append(QStringLiteral("Graded: ") + number(answeredNumericCount()) +
                             QStringLiteral(" / ") + number(numeric.size()));
            }
            if (!yesNo.isEmpty() && yesNoAnswered) {
                lines.append(QStringLiteral("Criteria Absent: ") + number(fails) + QStringLiteral(" / ") +
                             number(yesNo.size()));
            }
            if (!numeric.isEmpty() && yesNoAnswered) {
                lines.append(QStringLiteral("Combined Score: ") + number(fails + total));
            }

            const std::optional<QString> totalLabel = matchedTotalLabel();
            const std::optional<QString> criticalLabel = matchedCriticalLabel();
            const QList<QString> categories = activeFindingCategories();
            if (totalLabel || (criticalLabel && categories.isEmpty())) {
                lines.append(QString());
                lines.append(QStringLiteral("Interpretation:"));
                if (totalLabel) {
                    lines.append(QStringLiteral("  ") + *totalLabel);
                }
                if (criticalLabel && categories.isEmpty()) {
                    lines.append(QStringLiteral("  Critical: ") + *criticalLabel);
                }
            }
            if (!categories.isEmpty()) {
                const QMap<QString, int> totals = categoryTotalCounts();
                const QMap<QString, int> flagged = categoryFlaggedCounts();
                lines.append(QString());
                lines.append(QStringLiteral("⚠️ Category Tallies:"));
                for (const QString& category : categories) {
                    const int count = flagged.value(category, 0);
                    QString line = QStringLiteral("  ") + category + QStringLiteral(": ") + number(count) +
                                   QLatin1Char('/') + number(totals.value(category, 0)) +
                                   QStringLiteral(" flagged");
                    if (const auto label = matchedCategoryLabel(category, count)) {
                        line += QStringLiteral(" — ") + *label;
                    }
                    lines.append(line);
                }
            } else {
                const QList<FlaggedCriticalNumeric> criticalNumeric = flaggedCriticalNumeric();
                const QList<QString> criticalYesNo = flaggedCriticalYesNo();
                if (!criticalNumeric.isEmpty() || !criticalYesNo.isEmpty()) {
                    lines.append(QString());
                    lines.append(QStringLiteral("⚠️ Critical Items Flagged:"));
                    for (const FlaggedCriticalNumeric& item : criticalNumeric) {
                        lines.append(QStringLiteral("  • ") + item.testName + QStringLiteral(": ") +
                                     number(wholeNumber(item.score)));
                    }
                    for (const QString& name : criticalYesNo) {
                        lines.append(QStringLiteral("  • ") + name);
                    }
                }
            }
            if (includeRationale) {
                appendRationale(lines, answered);
            }
        }
    }

    if (includeSuffix && spec.reviewSuffix && !spec.reviewSuffix->isEmpty()) {
        lines.append(QString());
        lines.append(*spec.reviewSuffix);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace qb
