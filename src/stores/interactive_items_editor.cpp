/*
 * Builds the edits a user makes to the selected interactive panel and saves each result. apply
 * reads the content the panel store holds now and runs an edit over it. It hands the result to the
 * findings notifier first, but only when the notifier's answers belong to the selected panel, and
 * then writes it to the panel store. The static edits are pure: each copies the items or one
 * threshold list, changes the copy and returns new content through copyWith, so several can be
 * chained inside one Edit. Items and thresholds are found by id; only moveItem works by position.
 */
#include "stores/interactive_items_editor.h"

#include "stores/interactive_findings_store.h"
#include "stores/panels_store.h"

#include <algorithm>
#include <cmath>

namespace qb {

namespace {

// Every kind other than critical reads the total list.
const QList<NumericThreshold>& thresholds(const InteractivePanelSpec& spec,
                                          InteractiveItemsEditor::ThresholdKind kind)
{
    return kind == InteractiveItemsEditor::ThresholdKind::critical ? spec.criticalThresholds
                                                                   : spec.totalThresholds;
}

// Only the chosen list is replaced; the other list and all items carry over from spec unchanged.
InteractivePanelSpec withThresholds(const InteractivePanelSpec& spec,
                                    InteractiveItemsEditor::ThresholdKind kind,
                                    const QList<NumericThreshold>& list)
{
    return kind == InteractiveItemsEditor::ThresholdKind::critical
               ? spec.copyWith({.criticalThresholds = list})
               : spec.copyWith({.totalThresholds = list});
}

} // namespace

InteractiveItemsEditor::InteractiveItemsEditor(PanelsStore& panels, InteractiveFindingsNotifier& findings)
    : m_panels(panels), m_findings(findings)
{}

// Empty when nothing is selected, when the selected id matches no panel, or when the panel is not
// interactive.
std::optional<InteractivePanelSpec> InteractiveItemsEditor::current() const
{
    const std::optional<PanelDefinition> panel = m_panels.state().selectedPanel();
    if (!panel || !panel->isInteractive()) {
        return std::nullopt;
    }
    return panel->interactiveSpec();
}

void InteractiveItemsEditor::apply(const Edit& edit)
{
    const std::optional<InteractivePanelSpec> spec = current();
    if (!spec) {
        return;
    }
    // Both stores are written even when the edit returns the content unchanged.
    const InteractivePanelSpec next = edit(*spec);
    const std::optional<QString> id = m_panels.state().selectedPanelId;
    // The answers follow only while they belong to this panel; another panel's answers are never
    // scored against this one. They go first: the findings view rebuilds its list from them when
    // it sees the panel change.
    if (id && m_findings.state().id == *id) {
        m_findings.updateSpec(next);
    }
    m_panels.updateSelectedPanelInteractiveSpec(next);
}

InteractivePanelSpec InteractiveItemsEditor::addThreshold(const InteractivePanelSpec& spec,
                                                          ThresholdKind kind)
{
    QList<NumericThreshold> list = thresholds(spec, kind);
    // New thresholds start as greater-than-or-equal 0 and go at the end, so existing thresholds
    // keep their order.
    list.append(NumericThreshold(NumericOperator::greaterThanOrEqual, 0));
    return withThresholds(spec, kind, list);
}

InteractivePanelSpec
InteractiveItemsEditor::updateThreshold(const InteractivePanelSpec& spec, ThresholdKind kind,
                                        const QString& id, const std::function<void(NumericThreshold&)>& edit)
{
    QList<NumericThreshold> list = thresholds(spec, kind);
    // Only the first threshold with the id is edited, unlike items, where every match changes. An
    // unknown id returns the list as it was.
    for (NumericThreshold& threshold : list) {
        if (threshold.id == id) {
            edit(threshold);
            break;
        }
    }
    return withThresholds(spec, kind, list);
}

InteractivePanelSpec InteractiveItemsEditor::removeThreshold(const InteractivePanelSpec& spec,
                                                             ThresholdKind kind, const QString& id)
{
    QList<NumericThreshold> list = thresholds(spec, kind);
    // Removes only the first threshold with the id; an unknown id changes nothing.
    const auto at =
        std::find_if(list.begin(), list.end(), [&](const NumericThreshold& t) { return t.id == id; });
    if (at != list.end()) {
        list.erase(at);
    }
    return withThresholds(spec, kind, list);
}

void InteractiveItemsEditor::stepThreshold(NumericThreshold& threshold, int delta)
{
    // The negated comparison also blocks a downward step from NaN, because NaN > 0 is false. Value
    // 0.5 with delta -1 becomes -0.5, while value 0 stays 0.
    if (delta < 0 && !(threshold.value > 0)) {
        return;
    }
    const double next = threshold.value + delta;
    // A sum that is infinite or NaN is dropped. An infinite or NaN value therefore cannot be
    // stepped either way.
    if (std::isfinite(next)) {
        threshold.value = next;
    }
}

PanelItem InteractiveItemsEditor::newItem(NewItem type, const QString& id)
{
    // Each enumerator returns inside the switch. The return after it only runs for a value outside
    // the enum, which gets a section break.
    switch (type) {
    case NewItem::finding: {
        InteractiveFinding finding;
        finding.id = id;
        finding.testName = QStringLiteral("New Finding");
        return FindingItem{finding};
    }
    case NewItem::sectionHeading:
        return SectionHeadingItem{id, QString()};
    case NewItem::sectionBreak:
        return SectionBreakItem{id};
    case NewItem::image:
        return ImageItem{id, std::nullopt, std::nullopt};
    }
    return SectionBreakItem{id};
}

InteractivePanelSpec InteractiveItemsEditor::appendItem(const InteractivePanelSpec& spec,
                                                        const PanelItem& item)
{
    QList<PanelItem> items = spec.items;
    items.append(item);
    return spec.copyWith({.items = items});
}

InteractivePanelSpec InteractiveItemsEditor::moveItem(const InteractivePanelSpec& spec, int from, int gap)
{
    QList<PanelItem> items = spec.items;
    // gap may equal the item count, meaning after the last item; from may not.
    if (from < 0 || from >= items.size() || gap < 0 || gap > items.size()) {
        return spec;
    }
    const PanelItem moved = items.takeAt(from);
    // The gap was counted with the moved item still in place.
    items.insert(gap > from ? gap - 1 : gap, moved);
    return spec.copyWith({.items = items});
}

InteractivePanelSpec InteractiveItemsEditor::deleteItem(const InteractivePanelSpec& spec, const QString& id)
{
    QList<PanelItem> items = spec.items;
    // An unknown id still returns new content with the same items.
    items.removeIf([&](const PanelItem& item) { return item.id() == id; });
    return spec.copyWith({.items = items});
}

InteractivePanelSpec
InteractiveItemsEditor::replaceItems(const InteractivePanelSpec& spec, const QString& id,
                                     const std::function<PanelItem(const PanelItem&)>& edit)
{
    QList<PanelItem> items = spec.items;
    // Every matching item goes through edit, not just the first.
    for (PanelItem& item : items) {
        if (item.id() == id) {
            item = edit(item);
        }
    }
    return spec.copyWith({.items = items});
}

InteractivePanelSpec InteractiveItemsEditor::setIncluded(const InteractivePanelSpec& spec, const QString& id,
                                                         bool on)
{
    return replaceItems(spec, id, [on](const PanelItem& current) -> PanelItem {
        const auto* finding = current.as<FindingItem>();
        // Only findings are rebuilt, from finding.copyWith(on); an item of another kind with the
        // id is returned as it was.
        return finding ? PanelItem(FindingItem{finding->finding.copyWith(on)}) : current;
    });
}

InteractivePanelSpec InteractiveItemsEditor::renameHeading(const InteractivePanelSpec& spec,
                                                           const QString& id, const QString& title)
{
    return replaceItems(spec, id, [&title](const PanelItem& item) -> PanelItem {
        const auto* heading = item.as<SectionHeadingItem>();
        // A non-heading item with the id is left as it was.
        return heading ? PanelItem(heading->copyWith(title)) : item;
    });
}

InteractivePanelSpec InteractiveItemsEditor::setImage(const InteractivePanelSpec& spec, const QString& id,
                                                      const QString& path)
{
    return replaceItems(spec, id, [&path](const PanelItem& item) -> PanelItem {
        const auto* image = item.as<ImageItem>();
        // A non-image item with the id is left as it was.
        return image ? PanelItem(image->copyWith(path)) : item;
    });
}

InteractivePanelSpec InteractiveItemsEditor::replaceFinding(const InteractivePanelSpec& spec,
                                                            const QString& id,
                                                            const InteractiveFinding& finding)
{
    return replaceItems(spec, id, [&finding](const PanelItem& item) -> PanelItem {
        // A matching finding is swapped for the given finding whole; other kinds with the id keep
        // their content.
        return item.as<FindingItem>() ? PanelItem(FindingItem{finding}) : item;
    });
}

} // namespace qb
