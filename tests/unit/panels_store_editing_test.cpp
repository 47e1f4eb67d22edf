/*
 * Drives PanelsStore through edit mode on panels that the fixture writes and opens with openWith.
 * beginEditing fills workingButtons from the selected panel's buttons. Edits, selection, clipboard
 * and undo then work on that copy alone. The panel list and the file change only when the copy is
 * written back, on endEditing, selectPanel, a save or flushOnClose. The tests read outcomes
 * through state(), panelsOnDisk(), the writes the fixture's writer records, editingSaid and the
 * history files under backupRoot(). Every button operation is expected to do nothing outside edit
 * mode.
 */
#include "panels_store_fixture.h"

#include "utils/uuid.h"

#include <functional>

using namespace qb;
using namespace qb::test;

namespace {

// History copies of a panel are the *.backup.pnx files in backupRoot/Panels/<title>, filed by
// title.
QStringList historyFiles(const QString& backupRoot, const QString& title)
{
    return QDir(backupRoot + "/Panels/" + title).entryList({"*.backup.pnx"}, QDir::Files);
}

// Top-left corners only, in button order; width and height are left out.
QList<QPointF> positions(const QList<PanelButton>& buttons)
{
    QList<QPointF> result;
    for (const PanelButton& b : buttons) {
        result.append({b.x(), b.y()});
    }
    return result;
}

// Ids in button order, for comparing against the selection and the clipboard.
QStringList buttonIds(const QList<PanelButton>& buttons)
{
    QStringList result;
    for (const PanelButton& b : buttons) {
        result.append(b.id());
    }
    return result;
}

// Adds helpers that find working buttons by label, because pasted and duplicated buttons get ids
// the test cannot know ahead of time.
class PanelsStoreEditingTest : public PanelsStoreTest
{
protected:
    // One panel "Main" with buttons A at (10, 10) and B at (100, 10), both 60 x 30, and "Other".
    TestPanelsStore& openEditing()
    {
        // Edit mode begins on Main, the first panel, whose buttons become the working copy.
        TestPanelsStore& s = openWith(
            {panel("Main", {button("A", 10, 10), button("B", 100, 10)}), panel("Other", {button("C")})});
        s.beginEditing();
        return s;
    }
    // The first working button with that label wins; an unknown label gives an empty id.
    QString idOf(const QString& label) const
    {
        for (const PanelButton& b : store->state().workingButtons) {
            if (b.label() == label) {
                return b.id();
            }
        }
        return {};
    }
    // Goes through updateButton with only the label changed, so it sets lastEditedButtonID as any
    // other update does. Renaming a label to itself still counts as an edit.
    void rename(const QString& from, const QString& to)
    {
        const QString id = idOf(from);
        for (const PanelButton& b : store->state().workingButtons) {
            if (b.id() == id) {
                store->updateButton(id, b.copyWith({.label = to}));
            }
        }
    }
    QStringList working() const { return labels(store->state().workingButtons); }
};

// Each case blocks beginEditing a different way: simple mode, a file that fails to load, or edit
// mode already on.
TEST_F(PanelsStoreEditingTest, BeginEditingIsRefusedWithoutSayingThatEditingBegan)
{
    struct Case
    {
        const char* name;
        bool simpleMode;
        bool failedLoad;
        bool alreadyEditing;
    };
    const Case cases[] = {
        {"simple mode", true, false, false},
        {"no panel", false, true, false},
        {"already editing", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.simpleMode = c.simpleMode;
        if (c.failedLoad) {
            // An object stands where the array belongs, so the file reader refuses it and no panel
            // loads.
            writeBytes(panelsFile(), "{}");
        } else {
            writePanelsFile({panel("Main", {button("A")})});
        }
        PanelsStore& s = open();
        if (c.alreadyEditing) {
            // This undo step makes a second beginEditing visible: if editing started again, the
            // stacks would be emptied.
            s.beginEditing();
            s.recordUndo();
        }
        // Only simple mode turns canEnterEditMode off; a failed load or edit mode already on still
        // report true.
        EXPECT_EQ(s.canEnterEditMode(), !c.simpleMode);
        editingSaid.clear();
        const PanelsState before = s.state();
        int changes = 0;
        QObject context;
        // Counts every state notification that the refused call might send; none is allowed.
        s.watch(&context, [&](const PanelsState&) { ++changes; });
        s.beginEditing();
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(s.state().isEditing, c.alreadyEditing);
        EXPECT_EQ(s.state().undoStack.size(), before.undoStack.size());
        EXPECT_TRUE(editingSaid.isEmpty()) << editingSaid.join(", ").toStdString();
    }
}

// The working copy takes the edits while the panel waits, until endEditing writes the copy into
// the list and to disk.
TEST_F(PanelsStoreEditingTest, EditModeIsAnnouncedAndWorksOnACopy)
{
    TestPanelsStore& s = openEditing();
    EXPECT_TRUE(s.state().isEditing);
    // Said before the state shows edit mode, so the window takes the focus before the editors show.
    EXPECT_EQ(editingSaid, QStringList({"began in view mode"}));
    EXPECT_EQ(s.state().workingButtons, s.state().panels.first().buttons());

    rename("A", "A2");
    EXPECT_EQ(s.state().lastEditedButtonID, idOf("A2"));
    EXPECT_EQ(labels(s.state().panels.first().buttons()), QStringList({"A", "B"})) << "the panel waits";
    EXPECT_EQ(labels(s.state().displayButtons()), QStringList({"A2", "B"}));

    // Ending writes the copy into the panel and the file, and clears the working buttons, the
    // selection and the last edited id.
    s.endEditing();
    EXPECT_FALSE(s.state().isEditing);
    EXPECT_EQ(editingSaid, QStringList({"began in view mode", "ended in view mode"}));
    EXPECT_TRUE(s.state().workingButtons.isEmpty() && s.state().selection.isEmpty());
    EXPECT_FALSE(s.state().lastEditedButtonID);
    EXPECT_EQ(labels(s.state().panels.first().buttons()), QStringList({"A2", "B"}));
    EXPECT_EQ(labels(panelsOnDisk().first().buttons()), QStringList({"A2", "B"}));

    s.endEditing();
    EXPECT_EQ(editingSaid.size(), 2) << "ending again says nothing";
}

TEST_F(PanelsStoreEditingTest, UndoAndRedo)
{
    TestPanelsStore& s = openEditing();
    // 51 steps, each before a distinct change: the oldest (A B) falls off.
    for (int i = 1; i <= 51; ++i) {
        s.recordUndo();
        // Renames the label set by the previous step: A to 1, then 1 to 2, and so on up to 51.
        rename(i == 1 ? QString("A") : QString::number(i - 1), QString::number(i));
    }
    // Snapshot i holds the labels from before rename i, so they run (A B), (1 B) up to (50 B).
    // Only 50 are kept, so (A B) is dropped and (1 B) is the oldest.
    EXPECT_EQ(s.state().undoStack.size(), 50);
    EXPECT_EQ(labels(s.state().undoStack.first()), QStringList({"1", "B"}));

    // Undo goes back one snapshot, to (50 B), and clears lastEditedButtonID. Redo returns (51 B)
    // without growing the undo stack past 50.
    s.undo();
    EXPECT_EQ(working(), QStringList({"50", "B"}));
    EXPECT_FALSE(s.state().lastEditedButtonID);
    EXPECT_TRUE(s.state().canRedo());
    s.redo();
    EXPECT_EQ(working(), QStringList({"51", "B"}));
    EXPECT_FALSE(s.state().lastEditedButtonID);
    EXPECT_EQ(s.state().undoStack.size(), 50);

    // Undo, then record: the fresh step must drop the redo entry that this undo just made.
    s.undo();
    s.recordUndo();
    EXPECT_FALSE(s.state().canRedo()) << "a new step empties the redo stack";

    // Undo with nothing left changes nothing.
    while (s.state().canUndo()) {
        s.undo();
    }
    const QStringList oldest = working();
    s.undo();
    EXPECT_EQ(working(), oldest);

    // A new edit mode starts with empty stacks.
    s.endEditing();
    EXPECT_TRUE(s.state().canRedo()) << "kept until edit mode begins again";
    // beginEditing, not endEditing, is what empties both stacks.
    s.beginEditing();
    EXPECT_FALSE(s.state().canUndo() || s.state().canRedo());
}

TEST_F(PanelsStoreEditingTest, ButtonOperations)
{
    TestPanelsStore& s = openEditing();

    // A bare add gets a fixed label, an empty output, a 60 x 30 frame at (20, 20), no colours or
    // font size, and a canonical UUID id. It is also selected, marked last edited and recorded as
    // one undo step.
    s.addButton();
    const PanelButton added = s.state().workingButtons.last();
    EXPECT_EQ(added.label(), "New Button");
    EXPECT_EQ(added.output(), QString(""));
    EXPECT_EQ(QList<double>({added.x(), added.y(), added.width(), added.height()}),
              QList<double>({20, 20, 60, 30}));
    EXPECT_FALSE(added.colorHex() || added.textColorHex() || added.fontSize());
    EXPECT_TRUE(isCanonicalUuid(added.id()));
    EXPECT_EQ(s.state().selection, QStringList{added.id()});
    EXPECT_EQ(s.state().lastEditedButtonID, added.id());
    EXPECT_EQ(s.state().undoStack.size(), 1);

    // Given no colours or frame, the template button gets the default fill #3B82F6 and the same
    // default frame.
    s.addButtonFromTemplate("T", "out");
    const PanelButton plain = s.state().workingButtons.last();
    EXPECT_EQ(plain.colorHex(), "#3B82F6");
    EXPECT_FALSE(plain.textColorHex());
    EXPECT_EQ(QList<double>({plain.x(), plain.y(), plain.width(), plain.height()}),
              QList<double>({20, 20, 60, 30}));
    // An explicit fill, text colour and frame (40, 50, 70, 20) are taken as given.
    s.addButtonFromTemplate("U", "out", QString("#112233"), QString("#ffffff"), 40, 50, 70, 20);
    const PanelButton placed = s.state().workingButtons.last();
    EXPECT_EQ(placed.colorHex(), "#112233");
    EXPECT_EQ(placed.textColorHex(), "#ffffff");
    EXPECT_EQ(QList<double>({placed.x(), placed.y(), placed.width(), placed.height()}),
              QList<double>({40, 50, 70, 20}));
    // Three adds give three undo steps.
    EXPECT_EQ(s.state().undoStack.size(), 3);

    // Duplicate: +10, selected, one undo step even for an id no button has.
    s.duplicateButton(idOf("A"));
    const PanelButton copy = s.state().workingButtons.last();
    EXPECT_EQ(copy.label(), "A");
    EXPECT_NE(copy.id(), idOf("A"));
    EXPECT_EQ(positions({copy}), QList<QPointF>{QPointF(20, 20)});
    EXPECT_EQ(s.state().selection, QStringList{copy.id()});
    EXPECT_EQ(s.state().lastEditedButtonID, copy.id());
    const qsizetype count = s.state().workingButtons.size();
    // An unknown id adds no button but still records a step, so 3 adds plus 2 duplicates make 5.
    s.duplicateButton("no such button");
    EXPECT_EQ(s.state().workingButtons.size(), count);
    EXPECT_EQ(s.state().undoStack.size(), 5);

    // Delete one: the selection forgets it, no undo step, the last edited button stays.
    s.deleteButton(copy.id());
    EXPECT_TRUE(s.state().selection.isEmpty());
    EXPECT_EQ(s.state().lastEditedButtonID, copy.id());
    EXPECT_EQ(s.state().undoStack.size(), 5);
    // The rest stay in creation order: A and B, then the three added buttons, with the copy gone.
    EXPECT_EQ(working(), QStringList({"A", "B", "New Button", "T", "U"}));
}

TEST_F(PanelsStoreEditingTest, SelectionCommands)
{
    TestPanelsStore& s = openEditing();
    // selectAll replaces the one-button selection with every working button, in working order.
    s.selectButton(idOf("B"));
    s.selectAll();
    EXPECT_EQ(s.state().selection, QStringList({idOf("A"), idOf("B")}));

    struct Case
    {
        const char* name;
        QRectF rect;
        QStringList selected;
    };
    // A spans x 10..70, y 10..40; B spans x 100..160.
    const Case cases[] = {
        {"empty canvas keeps the selection", QRectF(200, 200, 50, 50), {"B"}},
        {"touching an edge does not count", QRectF(70, 40, 30, 30), {"B"}},
        {"touching the left edge of B", QRectF(60, 0, 40, 10.5), {"A"}},
        {"overlap by a fraction", QRectF(69.5, 39.5, 31, 1), {"A", "B"}},
        {"drawn from the bottom right", QRectF(70, 40, -10, -5), {"A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with B selected, so a rectangle that hits nothing shows the old
        // selection kept. For example, QRectF(60, 0, 40, 10.5) covers x 60..100 and y 0..10.5: it
        // overlaps A at x 60..70, y 10..10.5, but meets B only at x = 100, so only A is picked. A
        // negative size counts from the other corner, so (70, 40, -10, -5) covers x 60..70, y
        // 35..40.
        s.selectButton(idOf("B"));
        s.selectButtonsInRect(c.rect);
        QStringList expected;
        for (const QString& label : c.selected) {
            expected.append(idOf(label));
        }
        EXPECT_EQ(s.state().selection, expected);
    }

    // Renaming A to itself sets lastEditedButtonID, so the check below shows that clearSelection
    // clears it too.
    rename("A", "A");
    s.clearSelection();
    EXPECT_TRUE(s.state().selection.isEmpty());
    EXPECT_FALSE(s.state().lastEditedButtonID);
}

TEST_F(PanelsStoreEditingTest, ClipboardCutAndPaste)
{
    // Z at (5, 5) lies outside the selection rectangle drawn next.
    TestPanelsStore& s =
        openWith({panel("Main", {button("A", 100, 200), button("Z", 5, 5), button("B", 150, 260)})});
    s.beginEditing();
    // The rectangle spans x 95..175 and y 195..275, so it holds A and B but not Z.
    s.selectButtonsInRect(QRectF(95, 195, 80, 80));
    s.copySelectedButtons();
    EXPECT_EQ(labels(s.state().clipboard), QStringList({"A", "B"}));
    // The clipboard keeps the original ids; new ones come only on paste.
    EXPECT_EQ(buttonIds(s.state().clipboard), QStringList({idOf("A"), idOf("B")}));

    // Each paste moves the group so that its smallest x and y land at (10, 10). A at (100, 200)
    // goes to (10, 10), and B, 50 to the right and 60 down, goes to (60, 70).
    s.pasteButtons();
    s.pasteButtons();
    const QList<PanelButton> all = s.state().workingButtons;
    ASSERT_EQ(all.size(), 7);
    const QList<PanelButton> second = all.mid(5);
    EXPECT_EQ(positions(all.mid(3, 2)), QList<QPointF>({{10, 10}, {60, 70}}));
    EXPECT_EQ(positions(second), QList<QPointF>({{10, 10}, {60, 70}}));
    // Only the latest paste is selected.
    EXPECT_EQ(s.state().selection, buttonIds(second));
    QSet<QString> unique;
    for (const PanelButton& b : all) {
        unique.insert(b.id());
    }
    EXPECT_EQ(unique.size(), 7) << "every paste has new ids";
    EXPECT_EQ(labels(s.state().clipboard), QStringList({"A", "B"}));
    // Each paste is one undo step; the copy added none.
    EXPECT_EQ(s.state().undoStack.size(), 2);

    // Cut is one undo step; undo brings the cut buttons back.
    s.undo();
    s.undo();
    s.selectAll();
    const QList<PanelButton> beforeCut = s.state().workingButtons;
    s.cutSelectedButtons();
    EXPECT_TRUE(s.state().workingButtons.isEmpty());
    EXPECT_TRUE(s.state().selection.isEmpty());
    // Cut copies the buttons in working order, so Z sits between A and B.
    EXPECT_EQ(labels(s.state().clipboard), QStringList({"A", "Z", "B"}));
    s.undo();
    EXPECT_EQ(s.state().workingButtons, beforeCut);

    // The pasted group lands at (10, 10) by its smallest x and y, Z's corner here.
    s.pasteButtons();
    // The smallest corner is Z's (5, 5), so the whole group moves by +5 in x and y: A to (105,
    // 205) and B to (155, 265).
    EXPECT_EQ(positions(s.state().workingButtons.mid(3)), QList<QPointF>({{105, 205}, {10, 10}, {155, 265}}));
}

// Called outside edit mode, each of these must leave the buttons, selection, clipboard and undo
// stack as they were, and write nothing.
TEST_F(PanelsStoreEditingTest, ButtonOperationsNeedEditMode)
{
    TestPanelsStore& s = openWith({panel("Main", {button("A")})});
    const QString a = s.state().panels.first().buttons().first().id();
    const std::function<void()> operations[] = {
        [&] { s.updateButton(a, button("X")); },
        [&] { s.addButton(); },
        [&] { s.addButtonFromTemplate("T", "t"); },
        [&] { s.deleteButton(a); },
        [&] { s.duplicateButton(a); },
        [&] { s.selectButton(a); },
        [&] { s.selectAll(); },
        [&] { s.selectButtonsInRect(QRectF(0, 0, 360, 640)); },
        [&] { s.copySelectedButtons(); },
        [&] { s.cutSelectedButtons(); },
        [&] { s.deleteSelectedButtons(); },
        [&] { s.pasteButtons(); },
    };
    for (const auto& operation : operations) {
        operation();
    }
    EXPECT_EQ(labels(s.state().displayButtons()), QStringList{"A"});
    EXPECT_TRUE(s.state().selection.isEmpty() && s.state().clipboard.isEmpty() &&
                s.state().undoStack.isEmpty());
    EXPECT_EQ(writer.writes.size(), 0);
}

// The id may be read straight from the state that selecting replaces: it must stay valid while the
// working copy is written back (run under AddressSanitizer, a dangling reference fails here).
TEST_F(PanelsStoreEditingTest, SelectingByAnIdTakenFromTheStateItReplaces)
{
    TestPanelsStore& s = openEditing();
    rename("A", "A2");
    const QString other = s.state().panels[1].id();

    // The id is passed as a reference into state() on purpose, and selectPanel replaces that state
    // while writing the working copy back.
    s.selectPanel(s.state().panels[1].id());
    EXPECT_EQ(s.state().selectedPanelId, other);
    EXPECT_EQ(working(), QStringList{"C"});
    EXPECT_EQ(labels(s.state().panels.first().buttons()), QStringList({"A2", "B"}));
}

TEST_F(PanelsStoreEditingTest, SwitchingPanelsWritesTheWorkingCopyBack)
{
    TestPanelsStore& s = openEditing();
    rename("A", "A2");
    // Both this undo step and B's selection must be gone after the switch.
    s.recordUndo();
    s.selectButton(idOf("B"));
    const QString other = s.state().panels[1].id();

    // Switching writes Main's working copy to the list and to disk, then loads Other's buttons
    // with an empty selection and undo stack.
    s.selectPanel(other);
    EXPECT_EQ(s.state().selectedPanelId, other);
    EXPECT_EQ(working(), QStringList{"C"});
    EXPECT_TRUE(s.state().selection.isEmpty() && s.state().undoStack.isEmpty());
    EXPECT_EQ(labels(s.state().panels.first().buttons()), QStringList({"A2", "B"}));
    EXPECT_EQ(labels(panelsOnDisk().first().buttons()), QStringList({"A2", "B"}));

    // The shown panel again, or one that does not exist, changes nothing more.
    const qsizetype writes = writer.writes.size();
    s.selectPanel(other);
    EXPECT_EQ(writer.writes.size(), writes);
    s.selectPanel("gone");
    EXPECT_EQ(s.state().selectedPanelId, other);
}

// Main gets one history copy of its version from before edit mode. Looked at, which was only
// viewed, gets none. Renamed's copy is filed under its old title and holds its old button.
TEST_F(PanelsStoreEditingTest, EndingEditModeKeepsTheVersionBeforeOfEveryChangedPanel)
{
    TestPanelsStore& s = openWith(
        {panel("Main", {button("A")}), panel("Looked at", {button("L")}), panel("Renamed", {button("R")})});
    const QList<PanelDefinition> original = s.state().panels;
    s.beginEditing();
    rename("A", "A2");
    // Main's changed buttons go back to the list here, but its history copy is checked only after
    // edit mode ends.
    s.selectPanel(original[1].id());
    s.selectPanel(original[2].id());
    rename("R", "R2");
    // A title change goes straight into the panel list.
    QList<PanelDefinition> panels = s.state().panels;
    panels[2] = panels[2].copyWith({.title = QStringLiteral("New title")});
    // replacePanels takes the whole list, carrying the new title.
    s.replacePanels(panels);

    s.endEditing();
    const QStringList main = historyFiles(backupRoot(), "Main");
    ASSERT_EQ(main.size(), 1);
    const PanelDefinition mainBefore =
        PanelDefinition::fromJson(json::parse(readBytes(backupRoot() + "/Panels/Main/" + main.first())));
    EXPECT_EQ(labels(mainBefore.buttons()), QStringList{"A"});
    EXPECT_TRUE(historyFiles(backupRoot(), "Looked at").isEmpty());
    EXPECT_TRUE(historyFiles(backupRoot(), "New title").isEmpty());
    const QStringList renamed = historyFiles(backupRoot(), "Renamed");
    ASSERT_EQ(renamed.size(), 1);
    EXPECT_EQ(labels(PanelDefinition::fromJson(
                         json::parse(readBytes(backupRoot() + "/Panels/Renamed/" + renamed.first())))
                         .buttons()),
              QStringList{"R"});

    // The record is emptied: a second edit mode that changes nothing adds no history.
    s.beginEditing();
    s.endEditing();
    // Still one file, the Main copy from the first edit mode, and nothing new under either title.
    EXPECT_EQ(historyFiles(backupRoot(), "New title").size() + historyFiles(backupRoot(), "Main").size(), 1);
}

TEST_F(PanelsStoreEditingTest, PanelsAddedInEditModeGetNoHistoryCopy)
{
    // Each way a panel arrives while editing; it is then edited and edit mode ends.
    struct Case
    {
        const char* name;
        std::function<void(TestPanelsStore&, const QString& file)> add;
    };
    const Case cases[] = {
        {"new panel",
         [](TestPanelsStore& s, const QString&) {
             s.newPanel();
         }},
        {"import",
         [](TestPanelsStore& s, const QString& file) {
             EXPECT_EQ(s.importPanelFromPath(file), 1);
         }},
        {"restore",
         [](TestPanelsStore& s, const QString& file) {
             EXPECT_EQ(s.restoreFromBackupFile(file), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(backupRoot()).removeRecursively();
        TestPanelsStore& s = openWith({panel("Main", {button("A")})});
        // The same one-button panel file serves both import and restore.
        const QString file = support.scratch() + "/arrived.pnx";
        writeBytes(file, json::dump(panel("Arrived", {button("X")}).toJson()));
        s.beginEditing();
        c.add(s, file);
        // Each way must leave the arrived panel selected, not Main.
        ASSERT_NE(s.state().selectedPanel()->title(), "Main");
        const QString arrived = s.state().selectedPanel()->title();
        s.addButton();
        s.endEditing();
        // A new panel starts empty, so it has one button after addButton. An imported or restored
        // panel has X plus the added button.
        EXPECT_EQ(s.state().selectedPanel()->buttons().size(), c.name == std::string("new panel") ? 1 : 2);
        // The arrived panel had no version before edit mode, so it gets no history copy.
        EXPECT_TRUE(historyFiles(backupRoot(), arrived).isEmpty());
        // The panel edit mode began on was not changed either.
        EXPECT_TRUE(historyFiles(backupRoot(), "Main").isEmpty());
    }
}

TEST_F(PanelsStoreEditingTest, EverySaveFoldsInTheWorkingCopyAsItIsWhenTheSaveRuns)
{
    TestPanelsStore& s = openEditing();
    // The write-back's save, then the save itself; the button changes while the first writes.
    writer.duringNextWrite = [&] {
        rename("A", "late");
    };
    // The save folds in the working copy twice, once for the write-back's save and once for its
    // own. Because the copy is read as it is each time, the rename made during the first write
    // appears only in the second.
    s.savePanelsImmediately();
    ASSERT_EQ(writer.writes.size(), 2);
    EXPECT_EQ(labels(writer.writes[0].first().buttons()), QStringList({"A", "B"}));
    EXPECT_EQ(labels(writer.writes[1].first().buttons()), QStringList({"late", "B"}));
    // Saving does not end edit mode.
    EXPECT_TRUE(s.state().isEditing);
    EXPECT_EQ(labels(panelsOnDisk().first().buttons()), QStringList({"late", "B"}));
}

TEST_F(PanelsStoreEditingTest, BackupNowIncludesTheWorkingCopy)
{
    TestPanelsStore& s = openEditing();
    rename("A", "unsaved");
    // backupNow returns a folder whose panels.json holds the working copy, even though that copy
    // was never saved.
    const QString made = s.backupNow();
    const auto snapshot = PanelsFile::decode(readBytes(made + "/panels.json")).panels;
    EXPECT_EQ(labels(snapshot.first().buttons()), QStringList({"unsaved", "B"}));
}

TEST_F(PanelsStoreEditingTest, AnEmptiedWorkingCopyIsWrittenBack)
{
    TestPanelsStore& s = openEditing();
    s.selectAll();
    s.deleteSelectedButtons();
    // An empty working copy is still written back rather than treated as nothing to write.
    s.endEditing();
    EXPECT_TRUE(s.state().panels.first().buttons().isEmpty());
    EXPECT_TRUE(s.state().displayButtons().isEmpty());
    EXPECT_TRUE(panelsOnDisk().first().buttons().isEmpty());
}

TEST_F(PanelsStoreEditingTest, FlushOnCloseWritesTheWorkingCopy)
{
    TestPanelsStore& s = openEditing();
    rename("A", "edited");
    // Closing in edit mode writes the unsaved working copy to disk.
    s.flushOnClose();
    EXPECT_EQ(labels(panelsOnDisk().first().buttons()), QStringList({"edited", "B"}));

    // Outside edit mode there is nothing to write.
    s.endEditing();
    // Outside edit mode, flushOnClose must make no write.
    const qsizetype writes = writer.writes.size();
    s.flushOnClose();
    EXPECT_EQ(writer.writes.size(), writes);
}

} // namespace
