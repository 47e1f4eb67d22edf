#pragma once

#include "models/interactive_panel_spec.h"

#include <QStringList>

#include <functional>

namespace qb::bench {

// An interactive panel of COUNT findings in 6 categories with 10 balance bars, of every kind in
// turn: side, yes/no, two steppers, graded by side. A bench that needs more of each finding adds it
// in EXTRA, given the finding and its place.
inline InteractivePanelSpec largeFindingsSpec(int count,
                                              const std::function<void(InteractiveFinding&, int)>& extra = {})
{
    const QStringList categories = {"Motor", "Sensory", "Reflexes", "Cranial", "Gait", "Cerebellar"};
    InteractivePanelSpec spec;
    spec.displayVisualSummary = true;
    QList<DisplayBarSpec> bars;
    for (int b = 0; b < 10; ++b) {
        bars.append(
            {QStringLiteral("Bar %1").arg(b), QList<QString>{categories[b % 6], categories[(b + 1) % 6]}});
    }
    spec.displayBars = bars;
    for (int f = 0; f < count; ++f) {
        InteractiveFinding finding;
        finding.id = QStringLiteral("f%1").arg(f);
        finding.testName = QStringLiteral("Test %1").arg(f);
        finding.findingDescription = QStringLiteral("What the examiner looks for in test %1").arg(f);
        finding.implications = {{categories[f % 6], InteractiveSideRule::sameSide, 1},
                                {categories[(f + 2) % 6], InteractiveSideRule::oppositeSide, 2}};
        finding.category = categories[f % 6];
        switch (f % 5) {
        case 0:
            finding.input = SideSelectInput{};
            break;
        case 1:
            finding.input = YesNoInput{true};
            break;
        case 2:
        case 3:
            finding.input = NumericInput{{NumericThreshold(NumericOperator::greaterThanOrEqual, 2)}};
            break;
        default:
            finding.input = GradedBySideInput{3, {{"miss", "Miss", 1}, {"slow", "Slow", 2}}};
            break;
        }
        if (extra) {
            extra(finding, f);
        }
        spec.items.append(FindingItem{finding});
    }
    return spec;
}

} // namespace qb::bench
