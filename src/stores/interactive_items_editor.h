#pragma once

#include "models/interactive_panel_spec.h"

#include <QString>

#include <functional>
#include <optional>

namespace qb {

class InteractiveFindingsNotifier;
class PanelsStore;

// What an edit of the selected interactive panel does, apart from any view. Every edit starts
// from the panel store's current interactive panel, never from a copy a view holds, so a change
// written a moment earlier (a field left by the very click that makes this one) is never undone;
// the whole new panel content then goes to the answers (while they belong to this panel) and to
// the panel store.
class InteractiveItemsEditor
{
public:
    enum class ThresholdKind
    {
        critical,
        total,
    };
    enum class NewItem
    {
        finding,
        sectionHeading,
        sectionBreak,
        image,
    };
    using Edit = std::function<InteractivePanelSpec(const InteractivePanelSpec&)>;

    InteractiveItemsEditor(PanelsStore& panels, InteractiveFindingsNotifier& findings);

    // The selected panel's content when it is an interactive panel.
    std::optional<InteractivePanelSpec> current() const;
    // Applies the edit to the current content and saves the result; nothing without one.
    void apply(const Edit& edit);

    // --- The edits, each new content made from the one given.
    static InteractivePanelSpec addThreshold(const InteractivePanelSpec& spec, ThresholdKind kind);
    static InteractivePanelSpec updateThreshold(const InteractivePanelSpec& spec, ThresholdKind kind,
                                                const QString& id,
                                                const std::function<void(NumericThreshold&)>& edit);
    static InteractivePanelSpec removeThreshold(const InteractivePanelSpec& spec, ThresholdKind kind,
                                                const QString& id);
    // A value one step up or down; down does nothing at 0 or below, and a step past the largest
    // number is not taken.
    static void stepThreshold(NumericThreshold& threshold, int delta);
    // The item a user adds, with the given id.
    static PanelItem newItem(NewItem type, const QString& id);
    static InteractivePanelSpec appendItem(const InteractivePanelSpec& spec, const PanelItem& item);
    // Moves the item at from into the gap before the item at gap (the end for the item count);
    // out-of-range indexes change nothing.
    static InteractivePanelSpec moveItem(const InteractivePanelSpec& spec, int from, int gap);
    // Every item with the id: two items sharing an id are one item to every operation.
    static InteractivePanelSpec deleteItem(const InteractivePanelSpec& spec, const QString& id);
    static InteractivePanelSpec replaceItems(const InteractivePanelSpec& spec, const QString& id,
                                             const std::function<PanelItem(const PanelItem&)>& edit);
    static InteractivePanelSpec setIncluded(const InteractivePanelSpec& spec, const QString& id, bool on);
    static InteractivePanelSpec renameHeading(const InteractivePanelSpec& spec, const QString& id,
                                              const QString& title);
    static InteractivePanelSpec setImage(const InteractivePanelSpec& spec, const QString& id,
                                         const QString& path);
    static InteractivePanelSpec replaceFinding(const InteractivePanelSpec& spec, const QString& id,
                                               const InteractiveFinding& finding);

private:
    PanelsStore& m_panels;
    InteractiveFindingsNotifier& m_findings;
};

} // namespace qb
