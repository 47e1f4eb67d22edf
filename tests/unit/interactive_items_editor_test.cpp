/*
 * Tests for InteractiveItemsEditor. The static edits each take a panel spec and return a new one,
 * and every case here is checked through a one-line rendering of the spec's items. Threshold edits
 * are checked the same way, along with the clamping of stepped values. The store test wires an
 * editor to a panels store and a findings notifier and checks which spec an apply starts from,
 * where its result lands and in what order each side is told.
 */
#include "stores/interactive_items_editor.h"

#include "stores/interactive_findings_store.h"

#include "unit/panels_store_fixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qb;
using namespace qb::test;

namespace {

using Editor = InteractiveItemsEditor;

// Parses the JSON text and builds the panel spec from it, so each case can start from a literal.
InteractivePanelSpec specFrom(const char* text)
{
    return InteractivePanelSpec::fromJson(json::parse(text));
}

// The items as one line: a finding by its id (with "-" when excluded), a heading by its id and
// title, a break as "|", an image by its id and path.
QString items(const InteractivePanelSpec& spec)
{
    QStringList out;
    for (const PanelItem& item : spec.items) {
        if (const auto* f = item.as<FindingItem>()) {
            // A trailing * marks a finding whose test name is Edited, the name the replacement
            // finding carries, so a replaced b shows as b*.
            out.append(f->finding.id + (f->finding.includeInOutput ? QString() : QStringLiteral("-")) +
                       (f->finding.testName == QStringLiteral("Edited") ? QStringLiteral("*") : QString()));
        } else if (const auto* h = item.as<SectionHeadingItem>()) {
            out.append(h->id + QLatin1Char('"') + h->title + QLatin1Char('"'));
        } else if (item.as<SectionBreakItem>()) {
            out.append(QStringLiteral("|"));
        } else if (const auto* i = item.as<ImageItem>()) {
            // An image with no path renders as its id and a bare @, as i@ does for the start
            // items.
            out.append(i->id + QLatin1Char('@') + i->imagePath.value_or(QString()));
        }
    }
    return out.join(QLatin1Char(' '));
}

// Six items, among them two findings sharing the id a and an image with no path; the break renders
// only as |, so its id br never appears.
const char* const kItems = R"({"items":[
  {"finding":{"id":"a","testName":"A"}},
  {"sectionHeading":{"id":"h","title":"Upper"}},
  {"finding":{"id":"b","testName":"B"}},
  {"sectionBreak":{"id":"br"}},
  {"image":{"id":"i"}},
  {"finding":{"id":"a","testName":"A twin"}}]})";

TEST(InteractiveItemsEditorTest, ItemEditsTable)
{
    // Replacement used by the replaceFinding cases; its id b matches the second finding, and its
    // test name makes it show as b*.
    InteractiveFinding edited;
    edited.id = QStringLiteral("b");
    edited.testName = QStringLiteral("Edited");
    const struct
    {
        // Streamed after a failed check so the failing case can be told apart.
        const char* name;
        // For a move, gaps are numbered 0 to 6 before the item leaves: moveItem(s, 0, 3) aims at
        // the gap between b and the break, so once a leaves, a sits after b; gap 6 is past the
        // last item.
        std::function<InteractivePanelSpec(const InteractivePanelSpec&)> edit;
        // The out-of-range moves (from 6 or -1 with indices 0 to 5, or to gap 7) and edits aimed
        // at an unknown id or the wrong kind of item all expect the start string unchanged.
        const char* expected;
    } cases[] = {
        {"nothing", [](const auto& s) { return s; }, "a h\"Upper\" b | i@ a"},
        // The gap is counted with the moved item still in place: before it or after it is no move.
        {"move down", [](const auto& s) { return Editor::moveItem(s, 0, 3); }, "h\"Upper\" b a | i@ a"},
        {"move up", [](const auto& s) { return Editor::moveItem(s, 4, 1); }, "a i@ h\"Upper\" b | a"},
        {"move to the end", [](const auto& s) { return Editor::moveItem(s, 1, 6); }, "a b | i@ a h\"Upper\""},
        {"move into its own gap", [](const auto& s) { return Editor::moveItem(s, 2, 3); },
         "a h\"Upper\" b | i@ a"},
        {"move from out of range", [](const auto& s) { return Editor::moveItem(s, 6, 0); },
         "a h\"Upper\" b | i@ a"},
        {"move past the end", [](const auto& s) { return Editor::moveItem(s, 0, 7); },
         "a h\"Upper\" b | i@ a"},
        {"move from below 0", [](const auto& s) { return Editor::moveItem(s, -1, 2); },
         "a h\"Upper\" b | i@ a"},
        // Two items sharing an id are one item.
        {"delete twins", [](const auto& s) { return Editor::deleteItem(s, "a"); }, "h\"Upper\" b | i@"},
        {"delete unknown", [](const auto& s) { return Editor::deleteItem(s, "zz"); },
         "a h\"Upper\" b | i@ a"},
        {"exclude twins", [](const auto& s) { return Editor::setIncluded(s, "a", false); },
         "a- h\"Upper\" b | i@ a-"},
        {"exclude a heading", [](const auto& s) { return Editor::setIncluded(s, "h", false); },
         "a h\"Upper\" b | i@ a"},
        {"rename heading", [](const auto& s) { return Editor::renameHeading(s, "h", "Lower"); },
         "a h\"Lower\" b | i@ a"},
        {"rename a finding", [](const auto& s) { return Editor::renameHeading(s, "b", "Lower"); },
         "a h\"Upper\" b | i@ a"},
        {"set image", [](const auto& s) { return Editor::setImage(s, "i", "/p/x.png"); },
         "a h\"Upper\" b | i@/p/x.png a"},
        {"replace finding", [edited](const auto& s) { return Editor::replaceFinding(s, "b", edited); },
         "a h\"Upper\" b* | i@ a"},
        {"replace a heading by a finding",
         [edited](const auto& s) { return Editor::replaceFinding(s, "h", edited); }, "a h\"Upper\" b | i@ a"},
        {"append heading",
         [](const auto& s) {
             // A new heading has an empty title, so it renders as n followed by two quotes.
             return Editor::appendItem(s, Editor::newItem(Editor::NewItem::sectionHeading, "n"));
         },
         "a h\"Upper\" b | i@ a n\"\""},
        {"append break",
         [](const auto& s) {
             // A new break renders only as |, so its id n does not show; a new image renders as n@
             // since it has no path.
             return Editor::appendItem(s, Editor::newItem(Editor::NewItem::sectionBreak, "n"));
         },
         "a h\"Upper\" b | i@ a |"},
        {"append image",
         [](const auto& s) { return Editor::appendItem(s, Editor::newItem(Editor::NewItem::image, "n")); },
         "a h\"Upper\" b | i@ a n@"},
    };
    // Parsed once; every case edits this same spec, so each expected string is relative to the six
    // start items.
    const InteractivePanelSpec start = specFrom(kItems);
    for (const auto& c : cases) {
        // toStdString lets gtest print both strings on a mismatch.
        EXPECT_EQ(items(c.edit(start)).toStdString(), c.expected) << c.name;
    }
    // A new finding is checked apart from the table, since the items string would show only its id
    // and not the defaults it is given.
    const InteractivePanelSpec added =
        Editor::appendItem(start, Editor::newItem(Editor::NewItem::finding, QStringLiteral("n")));
    // The appended finding is the last one in findings(), and it gets the test name New Finding.
    EXPECT_EQ(added.findings().last().testName, "New Finding");
    EXPECT_TRUE(added.findings().last().includeInOutput);
}

TEST(InteractiveItemsEditorTest, Thresholds)
{
    // The JSON gives the thresholds no ids, so the ids used below are read back from the parsed
    // spec.
    const InteractivePanelSpec start = specFrom(R"({"items":[],
        "criticalThresholds":[{"op":">=","value":2,"label":"c"}],
        "totalThresholds":[{"op":"<","value":5,"label":"t"}]})");
    ASSERT_EQ(start.criticalThresholds.size(), 1);
    const QString critical = start.criticalThresholds[0].id;
    const QString total = start.totalThresholds[0].id;

    // Adding a total threshold appends one with >= and 0 to the totals and leaves the critical
    // list at one.
    const InteractivePanelSpec added = Editor::addThreshold(start, Editor::ThresholdKind::total);
    ASSERT_EQ(added.totalThresholds.size(), 2);
    EXPECT_EQ(added.totalThresholds[1].op, NumericOperator::greaterThanOrEqual);
    EXPECT_EQ(added.totalThresholds[1].value, 0);
    EXPECT_EQ(added.criticalThresholds.size(), 1);

    // An id is looked for only among the thresholds of its kind.
    const auto relabel = [](NumericThreshold& t) {
        t.label = QStringLiteral("new");
    };
    EXPECT_EQ(Editor::updateThreshold(start, Editor::ThresholdKind::total, critical, relabel)
                  .criticalThresholds[0]
                  .label,
              "c");
    EXPECT_EQ(Editor::updateThreshold(start, Editor::ThresholdKind::critical, critical, relabel)
                  .criticalThresholds[0]
                  .label,
              "new");
    // A total id under the critical kind matches nothing, so the critical list keeps its one
    // entry.
    EXPECT_EQ(
        Editor::removeThreshold(start, Editor::ThresholdKind::critical, total).criticalThresholds.size(), 1);
    EXPECT_EQ(Editor::removeThreshold(start, Editor::ThresholdKind::total, total).totalThresholds.size(), 0);

    // Each row is a start value, a step and the value stepThreshold must leave: steps down from 0
    // and from -3 leave the value as it was, a step down from 0.5 goes to -0.5, and the largest
    // double stays put.
    const struct
    {
        double value;
        int delta;
        double expected;
    } steps[] = {
        {2, 1, 3},
        {2, -1, 1},
        {0.5, -1, -0.5},
        {0, -1, 0},
        {-3, -1, -3},
        {-3, 1, -2},
        {std::numeric_limits<double>::max(), 1, std::numeric_limits<double>::max()},
    };
    for (const auto& s : steps) {
        // The operator is arbitrary here; only the value is under test.
        NumericThreshold t(NumericOperator::equalTo, s.value);
        Editor::stepThreshold(t, s.delta);
        // Streams the row's value and delta so a failing row can be found.
        EXPECT_EQ(t.value, s.expected) << s.value << " " << s.delta;
    }
}

// Reuses PanelsStoreTest for writing the panels file and opening the store.
class InteractiveItemsEditorStoreTest : public PanelsStoreTest
{
};

// The answers take the new content only while they belong to the selected panel, and
// before the panel store does.
TEST_F(InteractiveItemsEditorStoreTest, ApplyGoesToTheAnswersThenThePanel)
{
    const InteractivePanelSpec spec = specFrom(kItems);
    // Two interactive panels with the same spec, so an edit to one shows as a difference from the
    // other, plus a button panel with no spec.
    writePanelsFile({PanelDefinition("p", "P", "#10b981", {}, PanelDefinition::interactiveKind, spec),
                     PanelDefinition("q", "Q", "#10b981", {}, PanelDefinition::interactiveKind, spec),
                     PanelDefinition("buttons", "Buttons")});
    TestPanelsStore& s = open();
    InteractiveFindingsNotifier findings;
    Editor editor(s, findings);
    s.selectPanel("p");
    // Loads the answers for p so that they belong to the selected panel when the first apply runs.
    findings.loadPanel("p", "P", spec);
    QStringList order;
    QObject answersWatcher;
    // Both watchers append to order, so its first entry shows which side was told first.
    findings.watch(&answersWatcher, [&](const InteractiveFindingsState&) { order.append("answers"); });
    QObject watcher;
    s.watch(&watcher, [&](const PanelsState&) { order.append("panels"); });

    editor.apply([](const InteractivePanelSpec& current) { return Editor::deleteItem(current, "b"); });
    EXPECT_EQ(items(*findings.state().spec), "a h\"Upper\" | i@ a");
    EXPECT_EQ(items(*editor.current()), "a h\"Upper\" | i@ a");
    ASSERT_FALSE(order.isEmpty());
    // Only the first entry is checked; how many notifications follow is left open.
    EXPECT_EQ(order.first(), "answers");

    // Another panel's answers are left alone; the edit starts from the store's panel.
    s.selectPanel("q");
    // The lambda gets q's spec from the store, which still holds b, so deleting h from it gives a
    // b | i@ a.
    editor.apply([](const InteractivePanelSpec& current) { return Editor::deleteItem(current, "h"); });
    // The answers still hold p, so they neither switch to q nor take q's edit.
    EXPECT_EQ(findings.state().id, "p");
    EXPECT_EQ(items(*findings.state().spec), "a h\"Upper\" | i@ a");
    EXPECT_EQ(items(*editor.current()), "a b | i@ a");

    // A button panel takes no edit.
    s.selectPanel("buttons");
    // A button panel has no interactive spec, so current is empty.
    EXPECT_FALSE(editor.current());
    bool called = false;
    editor.apply([&](const InteractivePanelSpec& current) {
        called = true;
        return current;
    });
    // With no current spec, apply never calls the edit.
    EXPECT_FALSE(called);
}

} // namespace
