/*
 * Tests the store's quick edits made outside or inside edit mode: nudging a button clear of
 * others, deleting, recolouring, resizing, duplicating, adding, pasting, dragging, menu targets
 * and content updates. Each fixture test opens a store with `openWith`, then checks live buttons,
 * state flags, the quick-undo stack and what the fake writer put on disk. The local helpers look
 * buttons up by label or id in the live panel, or read any panel's buttons by title, so the checks
 * do not depend on which panel is selected. `nudgeClear` is tested on its own, without a store.
 */
#include "panels_store_fixture.h"

using namespace qb;
using namespace qb::test;

namespace {

// Lists the history copies kept for one panel under `<backupRoot>/Panels/<title>`, matching only
// files named `*.backup.pnx`, so a test can count how many were written.
QStringList historyFiles(const QString& backupRoot, const QString& title)
{
    return QDir(backupRoot + "/Panels/" + title).entryList({"*.backup.pnx"}, QDir::Files);
}

// Builds a grid test button whose id and label are both `id`, with an empty third argument and the
// given rectangle; two buttons built from the same id count as the same button.
PanelButton at(const QString& id, double x, double y, double width, double height)
{
    return PanelButton(id, id, QString(), x, y, width, height);
}

class PanelsStoreQuickEditsTest : public PanelsStoreTest
{
protected:
    // Returns the first live button with this label; if none matches it records a non-fatal
    // failure and returns a fresh `button(label)`, so the test keeps running and fails on its
    // later checks.
    PanelButton find(const QString& label) const
    {
        for (const PanelButton& b : store->liveButtons()) {
            if (b.label() == label) {
                return b;
            }
        }
        ADD_FAILURE() << "no button " << label.toStdString();
        return button(label);
    }
    // Same lookup as `find`, but by id; used for copies whose labels repeat those of their
    // sources.
    PanelButton byId(const QString& id) const
    {
        for (const PanelButton& b : store->liveButtons()) {
            if (b.id() == id) {
                return b;
            }
        }
        ADD_FAILURE() << "no button " << id.toStdString();
        return button(id);
    }
    // Reads the buttons of any panel in the state by title, not only the selected one, so undo on
    // a hidden panel can be checked; gives an empty list when no panel has that title.
    QList<PanelButton> panelButtons(const QString& title) const
    {
        for (const PanelDefinition& p : store->state().panels) {
            if (p.title() == title) {
                return p.buttons();
            }
        }
        return {};
    }
};

// Each case gives the moving button, the others on the panel and the y that `nudgeClear` must
// reach; the x never changes.
TEST(PanelsStoreGridTest, NudgesDownUntilClearOrAtTheBottom)
{
    struct Case
    {
        const char* name;
        PanelButton moving;
        QList<PanelButton> others;
        double expectedY;
    };
    const Case cases[] = {
        {"clear already", at("n", 0, 0, 60, 30), {at("o", 60, 0, 60, 30)}, 0},
        {"below one", at("n", 0, 0, 60, 30), {at("o", 0, 0, 60, 30)}, 30},
        {"only touching is clear", at("n", 0, 30, 60, 30), {at("o", 0, 0, 60, 30)}, 30},
        {"itself is ignored", at("n", 0, 0, 60, 30), {at("n", 0, 0, 60, 30)}, 0},
        {"past a stack", at("n", 5, 0, 60, 30), {at("a", 0, 0, 60, 25), at("b", 0, 25, 60, 20)}, 50},
        {"stops at the bottom", at("n", 0, 600, 60, 30), {at("o", 0, 590, 60, 50)}, 610},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PanelButton result = PanelsStore::nudgeClear(c.moving, c.others);
        EXPECT_EQ(result.y(), c.expectedY);
        // Putting the old y back must give the original button, so the nudge changes nothing but
        // y.
        EXPECT_EQ(result.copyWith({.y = c.moving.y()}), c.moving);
    }
}

TEST_F(PanelsStoreQuickEditsTest, DeleteOutsideEditModeSavesOnceAndOneUndoBringsItBack)
{
    TestPanelsStore& s = openWith({panel("Main", {button("A", 10, 10), button("B", 100, 10), button("C")})});
    const QList<PanelButton> before = s.liveButtons();
    const qsizetype writes = writer.writes.size();
    // Placing is started first so the test can show that a quick delete ends it.
    s.beginPlacing(find("A").id());
    // Outside edit mode two deleted buttons give one write and one undo entry, not one of each per
    // button.
    s.quickDelete({find("A").id(), find("B").id()});
    EXPECT_EQ(writer.writes.size(), writes + 1);
    EXPECT_EQ(labels(panelsOnDisk().first().buttons()), QStringList({"C"}));
    EXPECT_FALSE(s.state().placingButtonId);
    EXPECT_TRUE(s.state().canQuickUndo());

    s.quickUndo();
    EXPECT_EQ(writer.writes.size(), writes + 2);
    // Undo restores the buttons in their old order and rectangles, not just their labels, and
    // writes them again.
    EXPECT_EQ(s.liveButtons(), before);
    EXPECT_EQ(labels(panelsOnDisk().first().buttons()), QStringList({"A", "B", "C"}));
    EXPECT_FALSE(s.state().canQuickUndo());
}

TEST_F(PanelsStoreQuickEditsTest, QuickUndoFollowsEachEntryToItsOwnPanel)
{
    TestPanelsStore& s = openWith({panel("Main", {button("A")}), panel("Other", {button("B")})});
    // Finds a panel's id by title, or gives an empty id when there is none.
    const auto idOfPanel = [&](const QString& title) {
        for (const PanelDefinition& p : s.state().panels) {
            if (p.title() == title) {
                return p.id();
            }
        }
        return QString();
    };
    s.selectPanel(idOfPanel("Main"));
    s.quickSetColor({find("A").id()}, "#FF0000");
    s.selectPanel(idOfPanel("Other"));
    s.quickSetColor({find("B").id()}, "#00FF00");

    // The newest entry is undone first: Other loses its green, while Main keeps its red.
    s.quickUndo();
    EXPECT_EQ(panelButtons("Other").first().colorHex(), std::nullopt);
    EXPECT_EQ(panelButtons("Main").first().colorHex(), "#FF0000");
    // The entry of a panel that is not shown still restores that panel.
    s.quickUndo();
    EXPECT_EQ(panelButtons("Main").first().colorHex(), std::nullopt);
    EXPECT_EQ(panelsOnDisk().first().buttons().first().colorHex(), std::nullopt);
    // Undoing Main's entry restores Main but leaves Other selected.
    EXPECT_EQ(s.state().selectedPanelId, idOfPanel("Other"));

    // An entry whose panel is gone is only dropped.
    s.quickSetColor({find("B").id()}, "#0000FF");
    // Keeping only the first panel removes Other, whose entry is now on top of the stack.
    s.replacePanels({s.state().panels.first()});
    const qsizetype writes = writer.writes.size();
    s.quickUndo();
    EXPECT_FALSE(s.state().canQuickUndo());
    // Dropping the orphaned entry writes nothing.
    EXPECT_EQ(writer.writes.size(), writes);
    EXPECT_EQ(titles(s.state().panels), QStringList({"Main"}));
}

TEST_F(PanelsStoreQuickEditsTest, KeepsFiftyQuickUndoEntriesAndEditModeUsesItsOwnStack)
{
    TestPanelsStore& s = openWith({panel("Main", {button("A")})});
    // Fifty-one resizes set widths 10 to 60; each entry holds the width from before its resize.
    for (int i = 0; i < 51; ++i) {
        s.quickResize({find("A").id()}, QSizeF(10 + i, 10), find("A").id());
    }
    ASSERT_EQ(s.state().quickEditUndoStack.size(), 50);
    // The entry from the first resize, which held the starting width, is the one dropped at the
    // cap; the oldest one left holds 10, the width from before the second resize.
    EXPECT_EQ(s.state().quickEditUndoStack.first().buttons.first().width(), 10);
    EXPECT_TRUE(s.state().canQuickUndo());

    s.beginEditing();
    // Entering edit mode clears the quick stack, yet an edit-mode resize still makes
    // `canQuickUndo` true, so edit mode keeps its undo on another stack.
    EXPECT_TRUE(s.state().quickEditUndoStack.isEmpty());
    EXPECT_FALSE(s.state().canQuickUndo());
    s.quickResize({find("A").id()}, QSizeF(90, 40), find("A").id());
    EXPECT_TRUE(s.state().canQuickUndo());
    EXPECT_EQ(s.state().lastEditedButtonID, find("A").id());
    s.quickUndo();
    // Undo goes back to 60, the width left by the last quick resize before edit mode.
    EXPECT_EQ(find("A").width(), 60);
    EXPECT_TRUE(s.state().quickEditUndoStack.isEmpty());
}

TEST_F(PanelsStoreQuickEditsTest, DuplicatesOnTheGridAndPlacesASingleCopy)
{
    TestPanelsStore& s = openWith(
        {panel("Main", {button("A", 95, 20, 60, 30), button("B", 305, 620, 60, 30), button("C", 0, 0)})});
    // A at (95, 20) gives a copy at (110, 30); one copy starts placing.
    const QStringList one = s.quickDuplicate({find("A").id()});
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(QPointF(byId(one[0]).x(), byId(one[0]).y()), QPointF(110, 30));
    EXPECT_EQ(s.state().placingButtonId, one[0]);
    EXPECT_EQ(s.state().activePlacingButtonId(), one[0]);

    s.endPlacing();
    // With more than one copy nothing starts placing; the unknown id is skipped, so two ids come
    // back, in the order asked for.
    const QStringList two = s.quickDuplicate({find("B").id(), find("C").id(), "gone"});
    ASSERT_EQ(two.size(), 2);
    // B's copy lands at (300, 610) rather than further right and down; C at (0, 0) gives (10, 10).
    EXPECT_EQ(QPointF(byId(two[0]).x(), byId(two[0]).y()), QPointF(300, 610));
    EXPECT_EQ(QPointF(byId(two[1]).x(), byId(two[1]).y()), QPointF(10, 10));
    EXPECT_FALSE(s.state().placingButtonId);
    // Three starting buttons plus one and two copies make six, all saved.
    EXPECT_EQ(panelsOnDisk().first().buttons().size(), 6);

    // Only unknown ids give no copies and leave the panel unchanged.
    EXPECT_TRUE(s.quickDuplicate({"gone"}).isEmpty());
    EXPECT_EQ(s.liveButtons().size(), 6);
}

TEST_F(PanelsStoreQuickEditsTest, AddsAtAPointClearOfOtherButtons)
{
    TestPanelsStore& s = openWith({panel("Main", {button("A", 0, 0, 60, 30)})});
    // A button of 60 x 30 asked for at (3, 4) would cover A at (0, 0, 60, 30), so it is pushed
    // down to y 30, just touching A.
    const QString id = s.quickAddButtonAt(QPointF(3, 4));
    const PanelButton added = byId(id);
    EXPECT_EQ(added.label(), "New Button");
    EXPECT_EQ(added.output(), "");
    EXPECT_EQ(QRectF(added.x(), added.y(), added.width(), added.height()), QRectF(0, 30, 60, 30));
    EXPECT_FALSE(added.colorHex());

    s.beginEditing();
    // Far outside the canvas the point ends at (300, 610), the same place B's copy reached above.
    const QString inEdit = s.quickAddButtonAt(QPointF(400, 700));
    EXPECT_EQ(QPointF(byId(inEdit).x(), byId(inEdit).y()), QPointF(300, 610));
    // In edit mode the new button becomes the only selection and the last edited button.
    EXPECT_EQ(s.state().selection, QStringList{inEdit});
    EXPECT_EQ(s.state().lastEditedButtonID, inEdit);
}

TEST_F(PanelsStoreQuickEditsTest, PastesTheGroupWithItsCornerKeptOnTheCanvas)
{
    TestPanelsStore& s =
        openWith({panel("Main", {button("A", 50, 50, 100, 20), button("B", 100, 80, 150, 20)})});
    // Nothing is pasted while the clipboard is still empty.
    EXPECT_TRUE(s.pasteButtonsAt(QPointF(0, 0)).isEmpty());
    // Copying returns how many ids were found and skips unknown ones; the clipboard keeps panel
    // order, A before B, not the order asked for.
    EXPECT_EQ(s.copyButtonsToClipboard({find("B").id(), find("A").id(), "gone"}), 2);
    EXPECT_EQ(labels(s.state().clipboard), QStringList({"A", "B"}));
    // A copy that finds nothing keeps the earlier clipboard.
    EXPECT_EQ(s.copyButtonsToClipboard({"gone"}), 0);
    EXPECT_EQ(s.state().clipboard.size(), 2);

    // The group spans 200 x 50.
    const QStringList pasted = s.pasteButtonsAt(QPointF(300, 10));
    ASSERT_EQ(pasted.size(), 2);
    EXPECT_EQ(QPointF(byId(pasted[0]).x(), byId(pasted[0]).y()), QPointF(160, 10));
    EXPECT_EQ(QPointF(byId(pasted[1]).x(), byId(pasted[1]).y()), QPointF(210, 40));
    // Pasting several buttons does not start placing and leaves the clipboard in place for another
    // paste.
    EXPECT_FALSE(s.state().placingButtonId);
    EXPECT_EQ(s.state().clipboard.size(), 2);

    // A single pasted button is nudged clear of A and B below it, and starts placing.
    s.copyButtonsToClipboard({find("A").id()});
    const QStringList single = s.pasteButtonsAt(QPointF(52, 48));
    ASSERT_EQ(single.size(), 1);
    // Asked for at (52, 48) the copy is set at (50, 100), below A and B.
    EXPECT_EQ(QPointF(byId(single[0]).x(), byId(single[0]).y()), QPointF(50, 100));
    EXPECT_EQ(s.state().placingButtonId, single[0]);
}

TEST_F(PanelsStoreQuickEditsTest, PlacingDragMovesOnlyFromFivePixels)
{
    struct Case
    {
        QPointF to;
        QPointF expected;
    };
    // A starts at (100, 10) and B at (200, 10): moves of 4 and 4.9 pixels leave A in place, 5
    // pixels moves it and (105, 10) ends at (110, 10), and (400, -20) ends at (300, 0).
    const Case cases[] = {
        {{104, 10}, {100, 10}},
        {{100, 14.9}, {100, 10}},
        {{105, 10}, {110, 10}},
        {{400, -20}, {300, 0}},
        // Dropped onto B: nudged below it.
        {{200, 10}, {200, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.x() << "," << c.to.y());
        TestPanelsStore& s = openWith({panel("Main", {button("A", 100, 10), button("B", 200, 10)})});
        s.beginPlacing(find("A").id());
        s.finishPlacingDrag(find("A").id(), c.to);
        EXPECT_EQ(QPointF(find("A").x(), find("A").y()), c.expected);
        // Only a drag that really moves A leaves a quick-undo entry.
        EXPECT_EQ(s.state().canQuickUndo(), c.expected != QPointF(100, 10));
    }
}

TEST_F(PanelsStoreQuickEditsTest, MenuTargetsInEditMode)
{
    TestPanelsStore& s =
        openWith({panel("Main", {button("A", 10, 10), button("B", 100, 10), button("C", 200, 10)})});
    // Outside edit mode the menu acts on the clicked button only and does not touch the selection.
    EXPECT_EQ(s.menuTargets(find("A").id()), QSet<QString>{find("A").id()});
    EXPECT_TRUE(s.state().selection.isEmpty());

    s.beginEditing();
    s.selectButtonsInRect(QRectF(0, 0, 180, 50));
    // The rectangle selects A and B; right-clicking B, which is selected, targets both.
    EXPECT_EQ(s.menuTargets(find("B").id()), QSet<QString>({find("A").id(), find("B").id()}));
    EXPECT_EQ(s.state().selection.size(), 2);
    // Right-clicking C, which is not selected, targets C alone and makes it the only selection.
    EXPECT_EQ(s.menuTargets(find("C").id()), QSet<QString>{find("C").id()});
    EXPECT_EQ(s.state().selection, QStringList{find("C").id()});

    // Deleting in edit mode drops the ids from the selection and saves nothing.
    s.selectButtonsInRect(QRectF(0, 0, 360, 50));
    // Updating A marks it as last edited, so the test can show that deleting A clears that mark.
    s.updateButton(find("A").id(), find("A"));
    const qsizetype writes = writer.writes.size();
    s.quickDelete({find("A").id()});
    EXPECT_EQ(labels(s.liveButtons()), QStringList({"B", "C"}));
    EXPECT_EQ(s.state().selection, QStringList({find("B").id(), find("C").id()}));
    EXPECT_FALSE(s.state().lastEditedButtonID);
    EXPECT_EQ(writer.writes.size(), writes);
    s.quickUndo();
    EXPECT_EQ(labels(s.liveButtons()), QStringList({"A", "B", "C"}));
}

TEST_F(PanelsStoreQuickEditsTest, UpdateContentWritesAHistoryCopyFirst)
{
    TestPanelsStore& s = openWith({panel("Main", {button("A")})});
    const QString id = find("A").id();
    s.updateButtonContent(id, "Renamed");
    EXPECT_EQ(historyFiles(backupRoot(), "Main").size(), 1);
    // Leaving out the output keeps the old one; "A text" is the output the fixture gives button A.
    EXPECT_EQ(find("Renamed").output(), "A text");
    EXPECT_EQ(panelsOnDisk().first().buttons().first().label(), "Renamed");

    // An explicit `std::nullopt` output clears it while the image path is set.
    s.updateButtonContent(id, "Again", std::nullopt, QStringLiteral("img.png"));
    EXPECT_EQ(find("Again").output(), std::nullopt);
    EXPECT_EQ(find("Again").imagePath(), "img.png");

    // An unknown id changes no button.
    s.updateButtonContent("gone", "Nobody");
    EXPECT_EQ(labels(s.liveButtons()), QStringList({"Again"}));

    s.beginEditing();
    // In edit mode the updated button is selected and marked last edited, as after a quick add.
    s.updateButtonContent(id, "Edited", QStringLiteral("out"));
    EXPECT_EQ(find("Edited").output(), "out");
    EXPECT_EQ(s.state().selection, QStringList{id});
    EXPECT_EQ(s.state().lastEditedButtonID, id);
}

} // namespace
