/*
 * Checks the panel store's commands for button size and font size, each as a table of cases run on
 * a fresh store. editWith builds the buttons from Specs, opens them as one panel, begins editing
 * and selects through a rectangle. When asked, it then passes one button back unchanged to
 * updateButton so that the store takes it as the last edited one. Each case snapshots
 * workingButtons first and afterwards compares both the buttons and the top of the undo stack
 * against it. find reads the working list by label, so labels within a case must differ.
 */
#include "panels_store_fixture.h"

#include <functional>

using namespace qb;
using namespace qb::test;

namespace {

// Buttons below this line are never selected by the tests here.
constexpr double kUnselectedTop = 500;

// One button to build: its label, top-left corner and size in points, and a font size only when a
// case sets one.
struct Spec
{
    QString label;
    double x, y, width, height;
    std::optional<double> fontSize = std::nullopt;
};

class PanelsStoreSizesTest : public PanelsStoreTest
{
protected:
    // Edits a panel of these buttons with every button above kUnselectedTop selected and,
    // when given, lastEdited as the last edited one.
    TestPanelsStore& editWith(const QList<Spec>& specs,
                              const std::optional<QString>& lastEdited = std::nullopt)
    {
        QList<PanelButton> buttons;
        for (const Spec& s : specs) {
            // No id is passed here; wherever the tests compare ids, they read them back from the
            // store's working list.
            buttons.append(PanelButton(std::nullopt, s.label, QString(), s.x, s.y, s.width, s.height,
                                       std::nullopt, std::nullopt, std::nullopt, s.fontSize));
        }
        TestPanelsStore& s = openWith({panel("Main", buttons)});
        s.beginEditing();
        // The rectangle runs from the origin to 360 wide and kUnselectedTop high, so a button at y
        // 600 stays out, while one starting at x 330 and reaching to 380 is still selected.
        s.selectButtonsInRect(QRectF(0, 0, 360, kUnselectedTop));
        if (lastEdited) {
            // Looked up after opening, so the value passed to updateButton carries the id the
            // store gave it.
            const PanelButton b = find(*lastEdited);
            s.updateButton(b.id(), b);
        }
        return s;
    }
    // Scans workingButtons, the list that editing changes. Without a match it records a failure
    // and returns the fixture's button(label) instead, so the test carries on to its later checks.
    PanelButton find(const QString& label) const
    {
        for (const PanelButton& b : store->state().workingButtons) {
            if (b.label() == label) {
                return b;
            }
        }
        ADD_FAILURE() << "no button " << label.toStdString();
        return button(label);
    }
};

TEST_F(PanelsStoreSizesTest, ResizesOnlyTheSelectedButtonsInPlaceWithOneUndoStepEach)
{
    struct Case
    {
        const char* name;
        std::function<void(PanelsStore&)> resize;
        QSizeF expected;
    };
    // Small, medium and large keep the height at 20 and widen from 40 to 80 in steps of 20; a
    // custom size is taken as given, fractions included.
    const Case cases[] = {
        {"small", [](PanelsStore& s) { s.resizeSelectionToSmall(); }, {40, 20}},
        {"medium", [](PanelsStore& s) { s.resizeSelectionToMedium(); }, {60, 20}},
        {"large", [](PanelsStore& s) { s.resizeSelectionToLarge(); }, {80, 20}},
        {"custom", [](PanelsStore& s) { s.resizeSelection(123.5, 77); }, {123.5, 77}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A sits where the large size reaches past the canvas edge; it is not moved back.
        TestPanelsStore& s =
            editWith({{"A", 330, 10, 50, 30}, {"B", 10, 100, 50, 30}, {"Off", 10, 600, 50, 30}});
        // The snapshot against which both the undo entry and the unchanged fields are checked.
        const QList<PanelButton> before = s.state().workingButtons;
        c.resize(s);
        // One resize gives exactly one undo step, and that step is the whole list as it was
        // before.
        EXPECT_EQ(s.state().undoStack.size(), 1);
        EXPECT_EQ(s.state().undoStack.last(), before);
        const QList<PanelButton> after = s.state().workingButtons;
        ASSERT_EQ(labels(after), QStringList({"A", "B", "Off"}));
        // The first two are A and B, the selected ones. For "large", A keeps x 330 though its new
        // width of 80 ends at 410, beyond the 360-wide rectangle used for selection.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(after[i].id(), before[i].id());
            EXPECT_EQ(QSizeF(after[i].width(), after[i].height()), c.expected);
            EXPECT_EQ(QPointF(after[i].x(), after[i].y()), QPointF(before[i].x(), before[i].y()));
        }
        // Off lies outside the selection and must match its old value in every field.
        EXPECT_EQ(after[2], before[2]);
    }
}

// Every command runs twice: once before editing starts, and once in editing with nothing selected.
TEST_F(PanelsStoreSizesTest, SizeCommandsDoNothingWithoutASelection)
{
    TestPanelsStore& s = openWith({panel("Main", {button("A")})});
    const QList<PanelButton> before = s.state().displayButtons();
    const auto check = [&] {
        s.resizeSelectionToLarge();
        s.resizeSelection(10, 10);
        s.setFontSize(20);
        s.increaseFontSize();
        s.decreaseFontSize();
        EXPECT_EQ(s.state().displayButtons(), before);
        EXPECT_TRUE(s.state().undoStack.isEmpty());
        // With nothing selected, the three match commands answer with a warning (isWarning set)
        // reading "No buttons selected" rather than with no result.
        for (const auto& result : {s.matchSizeToEdited(), s.matchHeightToEdited(), s.matchWidthToEdited()}) {
            EXPECT_EQ(result, PanelsStore::MatchResult({true, "No buttons selected"}));
        }
    };
    check();
    s.beginEditing();
    // Editing has begun but selectButtonsInRect was never called, so the selection is still empty.
    check();
}

// Which of the three match commands a case runs.
enum class Match
{
    Size,
    Height,
    Width
};

TEST_F(PanelsStoreSizesTest, MatchesToTheReferenceWithItsMessage)
{
    struct Case
    {
        const char* name;
        QList<Spec> buttons;
        std::optional<QString> lastEdited;
        Match match;
        // Empty when the command is expected to return no result at all.
        std::optional<PanelsStore::MatchResult> result;
        // Label, then the expected width and height of every button afterwards.
        QList<std::tuple<QString, double, double>> sizes;
    };
    // In these cases the message names a count when the last edited button is the reference: three
    // selected minus the reference gives "Matched 2 buttons", and one other gives the singular.
    // With the top-left button as reference, no count appears. Rows at y 100 and 100.5 count as
    // one, so L at x 10 wins; rows at y 100 and 101 do not, so T wins by y alone. A size of
    // 60.9×40.7 shows as 60×40 in the message, while the sizes keep their fractions.
    const Case cases[] = {
        {"last edited among three",
         {{"A", 10, 10, 50, 30}, {"R", 100, 10, 80, 40}, {"B", 200, 10, 40, 20}},
         "R",
         Match::Size,
         PanelsStore::MatchResult{false, "Matched 2 buttons to size 80×40pt"},
         {{"A", 80, 40}, {"R", 80, 40}, {"B", 80, 40}}},
        {"last edited, height of one",
         {{"A", 10, 10, 50, 30}, {"R", 100, 10, 80, 40}, {"Off", 10, 600, 20, 20}},
         "R",
         Match::Height,
         PanelsStore::MatchResult{false, "Matched 1 button to height 40pt"},
         {{"A", 50, 40}, {"R", 80, 40}, {"Off", 20, 20}}},
        {"top-left when nothing was edited; rows within one pixel",
         {{"R", 200, 100.5, 70, 20}, {"L", 10, 100, 50, 30}},
         std::nullopt,
         Match::Width,
         PanelsStore::MatchResult{false, "Matched width to 50pt"},
         {{"R", 50, 20}, {"L", 50, 30}}},
        {"top-left by y first",
         {{"L", 0, 101, 50, 30}, {"T", 300, 100, 40, 25}},
         std::nullopt,
         Match::Size,
         PanelsStore::MatchResult{false, "Matched size to 40×25pt"},
         {{"L", 40, 25}, {"T", 40, 25}}},
        {"last edited but unselected is not the reference",
         {{"A", 10, 10, 50, 30}, {"B", 100, 10, 80, 40}, {"Off", 10, 600, 90, 90}},
         "Off",
         Match::Height,
         PanelsStore::MatchResult{false, "Matched height to 30pt"},
         {{"A", 50, 30}, {"B", 80, 30}, {"Off", 90, 90}}},
        {"fraction cut off in the message only",
         {{"A", 10, 10, 50, 30}, {"R", 100, 10, 60.9, 40.7}},
         "R",
         Match::Size,
         PanelsStore::MatchResult{false, "Matched 1 button to size 60×40pt"},
         {{"A", 60.9, 40.7}, {"R", 60.9, 40.7}}},
        // Pairwise "same row" is cyclic here (A~B, B~C, but A above C); the reference must not
        // depend on the order of the buttons.
        {"chained rows",
         {{"A", 100, 0, 10, 10}, {"B", 50, 0.9, 20, 10}, {"C", 0, 1.8, 30, 10}},
         std::nullopt,
         Match::Width,
         PanelsStore::MatchResult{false, "Matched width to 20pt"},
         {{"A", 20, 10}, {"B", 20, 10}, {"C", 20, 10}}},
        {"chained rows, other order",
         {{"C", 0, 1.8, 30, 10}, {"A", 100, 0, 10, 10}, {"B", 50, 0.9, 20, 10}},
         std::nullopt,
         Match::Width,
         PanelsStore::MatchResult{false, "Matched width to 20pt"},
         {{"C", 20, 10}, {"A", 20, 10}, {"B", 20, 10}}},
        {"only the last edited selected",
         {{"R", 100, 10, 80, 40}, {"Off", 10, 600, 20, 20}},
         "R",
         Match::Size,
         std::nullopt,
         {{"R", 80, 40}, {"Off", 20, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPanelsStore& s = editWith(c.buttons, c.lastEdited);
        const QList<PanelButton> before = s.state().workingButtons;
        // Runs the command the case names; each returns an optional result.
        const std::optional<PanelsStore::MatchResult> result = c.match == Match::Size ? s.matchSizeToEdited()
                                                               : c.match == Match::Height
                                                                   ? s.matchHeightToEdited()
                                                                   : s.matchWidthToEdited();
        // A present result where none is expected, or the reverse, is a mismatch; message and
        // warning flag are compared only when both exist.
        EXPECT_EQ(result.has_value(), c.result.has_value());
        if (result && c.result) {
            EXPECT_EQ(result->message.toStdString(), c.result->message.toStdString());
            EXPECT_EQ(result->isWarning, c.result->isWarning);
        }
        // An undo step even when nothing changed.
        ASSERT_EQ(s.state().undoStack.size(), 1);
        // The step holds the whole list as it was before the match.
        EXPECT_EQ(s.state().undoStack.last(), before);
        const QList<PanelButton> after = s.state().workingButtons;
        ASSERT_EQ(after.size(), c.sizes.size());
        // Order, ids and positions must survive; only width and height may change.
        for (qsizetype i = 0; i < after.size(); ++i) {
            const auto& [label, width, height] = c.sizes[i];
            EXPECT_EQ(after[i].label(), label);
            EXPECT_EQ(after[i].id(), before[i].id());
            EXPECT_EQ(QSizeF(after[i].width(), after[i].height()), QSizeF(width, height))
                << label.toStdString();
            EXPECT_EQ(QPointF(after[i].x(), after[i].y()), QPointF(before[i].x(), before[i].y()));
        }
    }
}

TEST_F(PanelsStoreSizesTest, FontSizesAreClampedAndStepped)
{
    struct Case
    {
        const char* name;
        std::optional<double> initial;
        std::function<void(PanelsStore&)> command;
        double expected;
        int undoSteps;
    };
    // From no font size, increase gives 16 and decrease gives 12. Stepping from 71 stops at 72,
    // and stepping down from 7 gives 8, while setFontSize turns 60 into 48 and 2 into 6. Only the
    // stepping commands push an undo step; setFontSize pushes none.
    const Case cases[] = {
        {"increase from none", std::nullopt, [](PanelsStore& s) { s.increaseFontSize(); }, 16, 1},
        {"decrease from none", std::nullopt, [](PanelsStore& s) { s.decreaseFontSize(); }, 12, 1},
        {"increase to the top", 71, [](PanelsStore& s) { s.increaseFontSize(); }, 72, 1},
        {"decrease to the bottom", 7, [](PanelsStore& s) { s.decreaseFontSize(); }, 8, 1},
        {"set above the range", 20, [](PanelsStore& s) { s.setFontSize(60); }, 48, 0},
        {"set below the range", 20, [](PanelsStore& s) { s.setFontSize(2); }, 6, 0},
        {"set within", std::nullopt, [](PanelsStore& s) { s.setFontSize(17.5); }, 17.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPanelsStore& s = editWith({{"A", 10, 10, 50, 30, c.initial},
                                       {"B", 10, 100, 50, 30, c.initial},
                                       {"Off", 10, 600, 50, 30, c.initial}});
        c.command(s);
        EXPECT_EQ(s.state().undoStack.size(), c.undoSteps);
        EXPECT_EQ(find("A").fontSize(), c.expected);
        EXPECT_EQ(find("B").fontSize(), c.expected);
        // Off is outside the selection and keeps its initial value, none included.
        EXPECT_EQ(find("Off").fontSize(), c.initial);
    }
}

TEST_F(PanelsStoreSizesTest, UndoGoesBackPastAWholeSliderDrag)
{
    TestPanelsStore& s = editWith({{"A", 10, 10, 50, 30, 14}});
    // setFontSize records no undo step itself, so the one recorded here before the drag is the
    // only one.
    s.recordUndo();
    for (double size : {16.0, 20.0, 60.0}) {
        s.setFontSize(size);
    }
    // The last value, 60, was clamped to 48.
    EXPECT_EQ(find("A").fontSize(), 48);
    s.undo();
    // One undo skips 16, 20 and 48 and returns to 14, leaving nothing more to undo.
    EXPECT_EQ(find("A").fontSize(), 14);
    EXPECT_FALSE(s.state().canUndo());
}

} // namespace
