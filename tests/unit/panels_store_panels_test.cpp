/*
 * Tests the store's panel-list operations: creating, selecting, moving, retitling and deleting
 * panels, importing panel files, restoring backups, and exporting to files and to Templates.
 * PanelsStorePanelsTest opens each store with a PanelTransferService over a PanelImageService kept
 * under the support folder, so embedded images of interactive panels are extracted into a folder
 * per panel id. Each test checks the store's state, the panel file through panelsOnDisk, and the
 * fixture writer's record; a writer told to fail shows that a save that cannot be made adds
 * nothing.
 */
#include "panels_store_fixture.h"

#include "services/panel_image_service.h"
#include "services/panel_transfer_service.h"
#include "utils/uuid.h"

using namespace qb;
using namespace qb::test;

namespace {

// "PNG" and a few bytes: enough to tell files apart.
const QByteArray kImageA = QByteArray("\x89PNG-a-1234", 11);
// Same length as kImageA but different bytes, so each extracted file can be matched to its item.
const QByteArray kImageB = QByteArray("\x89PNG-b-5678", 11);

// The message of an export once it has finished.
QString messageOf(const QFuture<QString>& done)
{
    // Waits up to 60 seconds; an export that does not finish yields a message no test expects, so
    // the comparison fails rather than blocking.
    return waitFor(done, 60000) ? done.result() : QStringLiteral("(not finished)");
}

// Panel ids in list order, used to check which ids a restore keeps and which it renews.
QStringList ids(const QList<PanelDefinition>& panels)
{
    QStringList result;
    for (const PanelDefinition& p : panels) {
        result.append(p.id());
    }
    return result;
}

// Button ids of one panel, in order.
QStringList buttonIds(const PanelDefinition& panel)
{
    QStringList result;
    for (const PanelButton& b : panel.buttons()) {
        result.append(b.id());
    }
    return result;
}

// An interactive panel object: an image item with data, one pointing at `foreignPath` without
// data, a graded response with data, and a reference image pointing at `foreignPath`.
json::Json interactivePanelObject(const QString& id, const QString& foreignPath)
{
    // Image bytes are embedded as base64 text, as the export writes them and the import reads
    // them.
    const std::string a = kImageA.toBase64().toStdString();
    const std::string b = kImageB.toBase64().toStdString();
    const std::string foreign = foreignPath.toStdString();
    // The second graded response is a bare path string rather than an object, and both the second
    // image item and the reference image carry only a path, so the import must drop those paths.
    return json::Json{
        {"id", id.toStdString()},
        {"title", "Knee"},
        {"buttons", json::Json::array()},
        {"kind", "interactive"},
        {"interactiveSpec",
         {{"items",
           {{{"image", {{"id", "i1"}, {"imagePath", "knee.png"}, {"imageData", a}}}},
            {{"image", {{"id", "i2"}, {"imagePath", foreign}}}},
            {{"id", "f1"},
             {"testName", "Lachman"},
             {"findingDescription", "lax"},
             {"gradedResponses", {{"1", {{"imagePath", "grade.png"}, {"imageData", b}}}, {"2", foreign}}}}}},
          {"referenceImagePath", foreign}}},
    };
}

// A JSON value as file bytes, for building import and restore files.
QByteArray bytesOf(const json::Json& value)
{
    return json::dump(value);
}

class PanelsStorePanelsTest : public PanelsStoreTest
{
protected:
    // images is declared before transfer, so it is constructed first and transfer receives a built
    // service.
    PanelsStorePanelsTest() : images(support.supportFolder() + "/PanelImages"), transfer(&images) {}

    // Unlike the fixture's open(), this gives the store the transfer service and no default panels
    // folder, and connects no editing signals, so editingSaid stays empty; each call replaces the
    // previous store.
    TestPanelsStore& openStore(const QList<PanelDefinition>& panels)
    {
        writePanelsFile(panels);
        PanelsStore::Collaborators c;
        c.storage = &storage;
        c.backups = backups.get();
        c.launchFile = &launch;
        c.transfer = &transfer;
        c.settings = [this] {
            return settings;
        };
        c.writePanels = [this](const QList<PanelDefinition>& p) {
            writer.write(p);
        };
        store = std::make_unique<TestPanelsStore>(c);
        EXPECT_TRUE(waitFor(store->loading()));
        return *store;
    }

    QString scratchFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = support.scratch() + "/" + name;
        writeBytes(path, bytes);
        return path;
    }

    // Every image path the interactive panel still holds, in order.
    static QStringList imagePaths(const PanelDefinition& panel)
    {
        QStringList paths;
        const InteractivePanelSpec& spec = *panel.interactiveSpec();
        for (const PanelItem& item : spec.items) {
            if (const auto* image = item.as<ImageItem>()) {
                paths.append(image->imagePath.value_or("<none>"));
            } else if (const auto* finding = item.as<FindingItem>()) {
                for (const auto& [score, response] : *finding->finding.gradedResponses) {
                    paths.append(response.imagePath.isEmpty() ? "<none>" : response.imagePath);
                }
            }
        }
        paths.append(spec.referenceImagePath.value_or("<none>"));
        return paths;
    }

    PanelImageService images;
    PanelTransferService transfer;
};

TEST_F(PanelsStorePanelsTest, NewSelectMoveAndRetitle)
{
    PanelsStore& s = openStore({panel("A"), panel("B")});
    // The write count before any operation, so a move with nowhere to go can be shown to write
    // nothing.
    const qsizetype writesBefore = writer.writes.size();

    // The selected panel is already first, so the move does nothing.
    s.moveSelectedPanelLeft(); // already first
    EXPECT_EQ(writer.writes.size(), writesBefore);

    // Each new panel is appended and selected; saving immediately lets the disk be read at once.
    s.newPanel();
    s.newInteractivePanel();
    s.savePanelsImmediately();
    EXPECT_EQ(titles(s.state().panels), QStringList({"A", "B", "New Panel", "New Interactive Panel"}));
    const PanelDefinition interactive = *s.state().selectedPanel();
    EXPECT_EQ(interactive.title(), "New Interactive Panel");
    ASSERT_TRUE(interactive.isInteractive() && interactive.interactiveSpec());
    EXPECT_TRUE(interactive.interactiveSpec()->items.isEmpty());

    const qsizetype beforeRight = writer.writes.size();
    s.moveSelectedPanelRight(); // already last
    EXPECT_EQ(writer.writes.size(), beforeRight);

    // The selected interactive panel moves from index 3 to 2, then gets a title and accent.
    s.moveSelectedPanelLeft();
    s.setSelectedPanelTitle("  Hip/Knee ");
    s.setSelectedPanelAccentHex("#FF0000");
    s.savePanelsImmediately();
    // The title is stored as given, with spaces and slash intact.
    EXPECT_EQ(titles(panelsOnDisk()), QStringList({"A", "B", "  Hip/Knee ", "New Panel"}));
    EXPECT_EQ(panelsOnDisk()[2].accentHex(), "#FF0000");
    EXPECT_TRUE(panelsOnDisk()[2].isInteractive());
}

TEST_F(PanelsStorePanelsTest, NewPanelInEditModeStartsWithNothingToUndo)
{
    PanelsStore& s = openStore({panel("A", {button("x")})});
    // An undo entry and an unsaved added button exist before the new panel is made.
    s.beginEditing();
    s.recordUndo();
    s.addButton();
    s.newPanel();
    EXPECT_TRUE(s.state().isEditing);
    // The new panel starts editing with an empty undo history and no working buttons.
    EXPECT_FALSE(s.state().canUndo());
    EXPECT_TRUE(s.state().workingButtons.isEmpty());
    // The unsaved button reached the panel left behind.
    EXPECT_EQ(s.state().panels.first().buttons().size(), 2);
}

TEST_F(PanelsStorePanelsTest, DeleteSelectsThePanelBeforeAndKeepsHistory)
{
    PanelsStore& s = openStore({panel("A", {button("a")}), panel("B"), panel("C")});
    // Deleting the first panel selects the panel that becomes first.
    s.deleteCurrentPanel(); // the first: the new first is shown
    EXPECT_EQ(titles(s.state().panels), QStringList({"B", "C"}));
    EXPECT_EQ(s.state().selectedPanel()->title(), "B");
    // The deleted panel leaves one history entry in a folder named by its title under
    // Backups/Panels.
    EXPECT_EQ(entries(backupRoot() + "/Panels/A").size(), 1);

    // C is at index 1 after the first deletion; deleting it selects B, the panel before it.
    s.selectPanel(s.state().panels[1].id());
    s.deleteCurrentPanel();
    EXPECT_EQ(s.state().selectedPanel()->title(), "B");
    // Deleting the only remaining panel does nothing.
    s.deleteCurrentPanel(); // the last one stays
    EXPECT_EQ(titles(s.state().panels), QStringList({"B"}));
    s.savePanelsImmediately();
    EXPECT_EQ(titles(panelsOnDisk()), QStringList({"B"}));
}

TEST_F(PanelsStorePanelsTest, ImportFromPath)
{
    // The store already holds a panel titled Neuro, so each imported Neuro takes the next free
    // number.
    const json::Json neuro = panel("Neuro", {button("reflex")}).toJson();
    // A button without its label makes the panel unreadable.
    json::Json noLabel = panel("Broken", {button("x")}).toJson();
    noLabel["buttons"][0].erase("label");

    struct Case
    {
        const char* name;
        QString fileName;
        QByteArray bytes;
        int expected;
        QStringList titlesAdded;
    };
    // Non-panel elements of a list are dropped, while one unreadable panel rejects the whole file;
    // the extension is matched without regard to case, so .JSON is accepted and .txt is refused.
    const Case cases[] = {
        {"one panel", "one.pnx", bytesOf(neuro), 1, {"Neuro (2)"}},
        {"array, other elements dropped",
         "all.JSON",
         "[" + bytesOf(neuro) + ", 3, \"x\", " + bytesOf(panel("Spine").toJson()) + ", " + bytesOf(neuro) +
             "]",
         3,
         {"Neuro (2)", "Spine", "Neuro (3)"}},
        {"a number", "n.json", "42", 0, {}},
        {"an empty array", "e.json", "[]", 0, {}},
        {"invalid JSON", "bad.pnx", "{ nope", 0, {}},
        {"second panel lacks a label",
         "two.json",
         "[" + bytesOf(neuro) + "," + bytesOf(noLabel) + "]",
         0,
         {}},
        {"other extension", "neuro.txt", bytesOf(neuro), 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens a fresh store on a freshly written file, so earlier imports do not
        // affect numbering.
        PanelsStore& s = openStore({panel("Neuro"), panel("Other")});
        const QString path = scratchFile(c.fileName, c.bytes);
        EXPECT_EQ(s.importPanelFromPath(path), c.expected);
        const QStringList expected = QStringList({"Neuro", "Other"}) + c.titlesAdded;
        EXPECT_EQ(titles(s.state().panels), expected);
        EXPECT_EQ(titles(panelsOnDisk()), expected);
        if (c.expected > 0) {
            // The last panel imported is selected.
            EXPECT_EQ(s.state().selectedPanel()->title(), c.titlesAdded.last());
        }
    }
    PanelsStore& s = openStore({panel("Neuro")});
    // A path with no file imports nothing.
    EXPECT_EQ(s.importPanelFromPath(support.scratch() + "/missing.pnx"), 0);
}

TEST_F(PanelsStorePanelsTest, ImportingTheSameFileTwiceRenewsEveryId)
{
    const PanelDefinition source = panel("Neuro", {button("a"), button("b")});
    PanelsStore& s = openStore({panel("Other")});
    const QString path = scratchFile("neuro.pnx", bytesOf(source.toJson()));
    // Importing the same file twice gives two panels; the second is numbered and both get new ids.
    EXPECT_EQ(s.importPanelFromPath(path), 1);
    EXPECT_EQ(s.importPanelFromPath(path), 1);

    const QList<PanelDefinition>& panels = s.state().panels;
    ASSERT_EQ(panels.size(), 3);
    EXPECT_EQ(titles(panels), QStringList({"Other", "Neuro", "Neuro (2)"}));
    // The source's panel and button ids start the seen set, so no imported id may equal any of
    // them or each other.
    QSet<QString> seen{source.id()};
    const QStringList sourceButtons = buttonIds(source);
    seen.unite(QSet<QString>(sourceButtons.begin(), sourceButtons.end()));
    for (const PanelDefinition& p : {panels[1], panels[2]}) {
        for (const QString& id : QStringList{p.id()} + buttonIds(p)) {
            EXPECT_TRUE(isCanonicalUuid(id));
            EXPECT_FALSE(seen.contains(id)) << id.toStdString();
            seen.insert(id);
        }
    }
}

TEST_F(PanelsStorePanelsTest, ImportInEditModeKeepsTheUnsavedEditsAndContinuesOnTheNewPanel)
{
    PanelsStore& s = openStore({panel("A", {button("a")})});
    // An unsaved added button in the working copy of A.
    s.beginEditing();
    s.addButton();
    const QString path = scratchFile("b.pnx", bytesOf(panel("B", {button("b1")}).toJson()));
    EXPECT_EQ(s.importPanelFromPath(path), 1);
    EXPECT_TRUE(s.state().isEditing);
    // The import saves that button into A, on disk as well, and editing continues on the imported
    // panel with an empty undo history.
    EXPECT_EQ(s.state().panels.first().buttons().size(), 2);
    EXPECT_EQ(labels(s.state().workingButtons), QStringList({"b1"}));
    EXPECT_FALSE(s.state().canUndo());
    EXPECT_EQ(panelsOnDisk().first().buttons().size(), 2);
}

TEST_F(PanelsStorePanelsTest, ImportOfThePathTheViewChose)
{
    PanelsStore& s = openStore({panel("A")});
    // importPanel returns false for no choice, an empty path and a file holding no panel, and adds
    // nothing.
    EXPECT_FALSE(s.importPanel(std::nullopt)); // cancelled
    EXPECT_FALSE(s.importPanel(QString()));
    EXPECT_FALSE(s.importPanel(scratchFile("n.json", "7")));
    EXPECT_EQ(titles(s.state().panels), QStringList({"A"}));
    EXPECT_TRUE(s.importPanel(scratchFile("b.pnx", bytesOf(panel("B").toJson()))));
    EXPECT_EQ(titles(s.state().panels), QStringList({"A", "B"}));
}

// A panel file may name any local file as an image; only its own extracted images survive.
TEST_F(PanelsStorePanelsTest, ImportAndRestoreWriteImagesOnlyUnderTheirPanelAndDropForeignPaths)
{
    // A file outside the images folder, a path that climbs out of it with "..", and a relative
    // path: every one of these is dropped.
    const QString foreign = scratchFile("secret.png", "private bytes");
    const QString insideButTraversing = images.imagesFolder() + "/../secret.png";
    for (const bool restore : {false, true}) {
        for (const QString& pointed : {foreign, insideButTraversing, QString("relative.png")}) {
            SCOPED_TRACE((restore ? "restore " : "import ") + pointed.toStdString());
            PanelsStore& s = openStore({panel("A")});
            // The panel id tries to climb out of the images folder; the store gives the panel a
            // canonical UUID instead.
            const QString path =
                scratchFile("knee.ipnx", bytesOf(interactivePanelObject("../../escape", pointed)));
            EXPECT_EQ(restore ? s.restoreFromBackupFile(path) : s.importPanelFromPath(path), 1);

            const PanelDefinition knee = s.state().panels.last();
            ASSERT_TRUE(isCanonicalUuid(knee.id()));
            const QString folder = images.imagesFolder() + "/" + knee.id();
            EXPECT_EQ(imagePaths(knee), QStringList({folder + "/knee.png", "<none>", folder + "/grade.png",
                                                     "<none>", "<none>"}));
            EXPECT_EQ(readBytes(folder + "/knee.png"), kImageA);
            EXPECT_EQ(readBytes(folder + "/grade.png"), kImageB);
            // The images folder holds only this panel's folder, and nothing was written outside
            // it.
            EXPECT_EQ(entries(images.imagesFolder()), QStringList({knee.id()}));
            EXPECT_FALSE(QFileInfo::exists(support.supportFolder() + "/escape"));
            // Emptied so the next round's single-folder check starts clean.
            QDir(images.imagesFolder()).removeRecursively();
        }
    }
}

TEST_F(PanelsStorePanelsTest, RestoreAddsPanelsKeepingTitlesAndButtonIds)
{
    const PanelDefinition neck = panel("Neck", {button("n")});
    const PanelDefinition back = panel("Back");
    PanelsStore& s = openStore({neck});
    const QString path = scratchFile("panels.json", PanelsFile::encode({neck, back}));

    // Both restores add both panels; restored titles are kept even where they repeat.
    EXPECT_EQ(s.restoreFromBackupFile(path), 2);
    EXPECT_EQ(s.restoreFromBackupFile(path), 2);
    const QList<PanelDefinition>& panels = s.state().panels;
    EXPECT_EQ(titles(panels), QStringList({"Neck", "Neck", "Back", "Neck", "Back"}));
    // Back's id was not yet in the list at the first restore, so it was kept; ids already taken
    // are renewed, giving five distinct ids.
    EXPECT_EQ(ids(panels)[2], back.id()); // not taken yet: kept
    const QStringList all = ids(panels);
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 5);
    // Restored copies of Neck keep the button ids of the original.
    for (const int i : {1, 3}) {
        EXPECT_EQ(buttonIds(panels[i]), buttonIds(neck));
    }
    EXPECT_EQ(s.state().selectedPanelId, panels.last().id());
    EXPECT_EQ(ids(panelsOnDisk()), ids(panels));
}

TEST_F(PanelsStorePanelsTest, RestoreFailuresReachTheCallerAndAddNothing)
{
    json::Json noLabel = panel("Broken", {button("x")}).toJson();
    noLabel["buttons"][0].erase("label");
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    // A file with no panels gives an exact message; parse errors and unreadable panels only need
    // some message.
    const Case cases[] = {
        {"a number", "42", "This file contains no panels"},
        {"only other elements", "[1, \"two\"]", "This file contains no panels"},
        {"invalid JSON", "{ nope", {}},
        {"a panel lacks a label", "[" + bytesOf(panel("Fine").toJson()) + "," + bytesOf(noLabel) + "]", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelsStore& s = openStore({panel("A")});
        const std::optional<QString> message =
            thrownBy([&] { s.restoreFromBackupFile(scratchFile("r.json", c.bytes)); });
        EXPECT_TRUE(message);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(message, c.message);
        }
        EXPECT_EQ(titles(s.state().panels), QStringList({"A"}));
    }
    PanelsStore& s = openStore({panel("A")});
    // A missing backup file also throws.
    EXPECT_TRUE(thrownBy([&] { s.restoreFromBackupFile(support.scratch() + "/missing.json"); }));
}

TEST_F(PanelsStorePanelsTest, RestoreAfterAFailedLoadKeepsACopyOfTheUnreadableFile)
{
    // The load fails, so the store holds no panels and the restored panel becomes the whole list.
    writeBytes(panelsFile(), "{ broken");
    PanelsStore& s = open();
    ASSERT_TRUE(s.state().loadFailed);
    const QString path = scratchFile("backup.json", PanelsFile::encode({panel("Saved")}));
    EXPECT_EQ(s.restoreFromBackupFile(path), 1);
    EXPECT_FALSE(s.state().loadFailed);
    ASSERT_TRUE(s.state().emergencyBackupPath);
    // The emergency copy path is kept in the state and holds the unreadable bytes.
    EXPECT_EQ(readBytes(*s.state().emergencyBackupPath), "{ broken");
    EXPECT_EQ(titles(panelsOnDisk()), QStringList({"Saved"}));
}

TEST_F(PanelsStorePanelsTest, ExportOfAnInteractivePanelEmbedsItsImagesAndImportsBack)
{
    PanelsStore& s = openStore({panel("A")});
    const QString foreign = scratchFile("secret.png", "private bytes");
    ASSERT_EQ(
        (s.importPanelFromPath(scratchFile("in.ipnx", bytesOf(interactivePanelObject(newUuid(), foreign))))),
        1);
    s.setSelectedPanelTitle("Hip/Knee");

    // A path without an extension gets .ipnx for an interactive panel.
    EXPECT_EQ(s.exportCurrentPanel(support.scratch() + "/exported"), PanelsStore::ExportOutcome::exported);
    const QString written = support.scratch() + "/exported.ipnx";
    const json::Json object = json::parse(readBytes(written));
    const InteractivePanelSpec spec = InteractivePanelSpec::fromJson(object["interactiveSpec"]);
    const auto* image = spec.items[0].as<ImageItem>();
    ASSERT_TRUE(image && image->imageData);
    // Exported image items embed their bytes as base64 again and keep the file name only, not the
    // full path.
    EXPECT_EQ(QByteArray::fromBase64(image->imageData->toLatin1()), kImageA);
    EXPECT_EQ(image->imagePath, "knee.png");
    // The foreign file's bytes were dropped at import and never reach the export.
    EXPECT_FALSE(readBytes(written).contains(QByteArray("private bytes").toBase64()));

    // Back in, as a new panel with its own copies of the images.
    EXPECT_EQ(s.importPanelFromPath(written), 1);
    const PanelDefinition again = s.state().panels.last();
    // Reimported, the title clashes with the exported panel and takes a number, and the panel gets
    // its own image folder.
    EXPECT_EQ(again.title(), "Hip/Knee (2)");
    const QString folder = images.imagesFolder() + "/" + again.id();
    EXPECT_EQ(imagePaths(again),
              QStringList({folder + "/knee.png", "<none>", folder + "/grade.png", "<none>", "<none>"}));
    EXPECT_EQ(readBytes(folder + "/grade.png"), kImageB);
}

TEST_F(PanelsStorePanelsTest, ExportOutcomes)
{
    PanelsStore& s = openStore({panel("Neck", {button("n")})});
    // No path and an empty path both count as cancelled.
    EXPECT_EQ(s.exportCurrentPanel(std::nullopt), PanelsStore::ExportOutcome::cancelled);
    EXPECT_EQ(s.exportCurrentPanel(QString()), PanelsStore::ExportOutcome::cancelled);

    // The panel as the panel list holds it, not an unsaved working copy.
    s.beginEditing();
    // The working copy now has two buttons; the export writes the panel list's copy with one.
    s.addButton();
    EXPECT_EQ(s.exportCurrentPanel(support.scratch() + "/neck.pnx"), PanelsStore::ExportOutcome::exported);
    EXPECT_EQ(readBytes(support.scratch() + "/neck.pnx"), json::dump(s.state().panels[0].toJson()));
    EXPECT_EQ(s.state().panels[0].buttons().size(), 1);

    // A folder that does not exist makes the export fail.
    EXPECT_EQ(s.exportCurrentPanel(support.scratch() + "/no/such/folder/neck.pnx"),
              PanelsStore::ExportOutcome::failed);
}

TEST_F(PanelsStorePanelsTest, ExportsToTemplates)
{
    PanelsStore& s = openStore({panel("Neck")});
    // Single and plural messages differ: one panel, then two after a new panel.
    EXPECT_EQ(s.exportPanelToTemplates(), "Exported \"Neck\" to Templates");
    EXPECT_EQ(messageOf(s.exportAllToTemplates()), "Exported 1 panel to Templates");
    s.newPanel();
    EXPECT_EQ(messageOf(s.exportAllToTemplates()), "Exported 2 panels to Templates");
    EXPECT_TRUE(entries(templatesFolder()).contains("New Panel.pnx"));
}

} // namespace

// Panels go to Templates in turns of the event loop: the call returns before the export is done,
// and the message comes once every panel is a template.
TEST_F(PanelsStorePanelsTest, ExportingAllToTemplatesRunsInTurnsOfTheEventLoop)
{
    constexpr int kPanels = 100;
    QList<PanelDefinition> panels;
    for (int i = 0; i < kPanels; ++i) {
        panels.append(panel(QStringLiteral("Panel %1").arg(i), {button("b")}));
    }
    PanelsStore& s = openStore(panels);
    // Only the export writes templates here.
    s.holdTemplatesRefresh(true);
    const QFuture<QString> done = s.exportAllToTemplates();
    // The future is still running when the call returns.
    EXPECT_FALSE(done.isFinished());
    EXPECT_EQ(messageOf(done), QStringLiteral("Exported %1 panels to Templates").arg(kPanels));
    EXPECT_EQ(entries(templatesFolder()).size(), kPanels);
}

// A backup of 10,000 panels restored twice and imported once: every panel arrives, the second
// restore renews every id, the import every title, and the disk holds what the list holds.
TEST_F(PanelsStorePanelsTest, TenThousandPanelsRestoreTwiceAndImport)
{
    constexpr int kPanels = 10000;
    QList<PanelDefinition> backup;
    for (int i = 0; i < kPanels; ++i) {
        backup.append(panel(QStringLiteral("Panel %1").arg(i)));
    }
    PanelsStore& s = openStore({panel("Neck")});
    const QString path = scratchFile("panels.json", PanelsFile::encode(backup));

    // The first restore keeps every id, none being taken; the second renews them all; the import
    // renews ids and numbers each title, as in "Panel 9999 (2)".
    EXPECT_EQ(s.restoreFromBackupFile(path), kPanels);
    EXPECT_EQ(s.restoreFromBackupFile(path), kPanels);
    EXPECT_EQ(s.importPanelFromPath(path), kPanels);
    const QList<PanelDefinition>& panels = s.state().panels;
    // Three times the backup plus the one Neck panel.
    ASSERT_EQ(panels.size(), 3 * kPanels + 1);
    const QStringList all = ids(panels);
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), all.size());
    // Index 1 is the first panel of the first restore, with its id kept.
    EXPECT_EQ(panels[1].id(), backup[0].id());
    EXPECT_EQ(panels.last().title(), QStringLiteral("Panel %1 (2)").arg(kPanels - 1));
    EXPECT_EQ(s.state().selectedPanelId, panels.last().id());
    EXPECT_EQ(ids(panelsOnDisk()), all);
}

TEST_F(PanelsStorePanelsTest, ImportsOfOneTitleAreNumberedInOrderPastTakenNumbers)
{
    // "Neuro (3)" is taken already, so the numbering steps over it; 3,000 copies of one title
    // are numbered without a scan over every title for each of them.
    PanelsStore& s = openStore({panel("Neuro"), panel("Neuro (3)")});
    QByteArray file = "[";
    constexpr int kCopies = 3000;
    for (int i = 0; i < kCopies; ++i) {
        file += (i ? "," : "") + bytesOf(panel("Neuro").toJson());
    }
    file += "]";
    ASSERT_EQ(s.importPanelFromPath(scratchFile("many.json", file)), kCopies);

    const QStringList all = titles(s.state().panels);
    ASSERT_EQ(all.size(), kCopies + 2);
    // The first three imported copies show the step over the taken number.
    EXPECT_EQ(all.mid(2, 3), QStringList({"Neuro (2)", "Neuro (4)", "Neuro (5)"}));
    EXPECT_EQ(all.last(), QStringLiteral("Neuro (%1)").arg(kCopies + 2));
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), all.size());
}

TEST_F(PanelsStorePanelsTest, AnImportOrRestoreThatCannotBeSavedAddsNothingAndSaysWhy)
{
    for (const bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "restore" : "import");
        PanelsStore& s = openStore({panel("A"), panel("B")});
        s.selectPanel(s.state().panels.first().id());
        const QString path = scratchFile("in.pnx", bytesOf(panel("New", {button("n")}).toJson()));
        // The save after the import or restore fails once.
        writer.failNext = 1;
        if (restore) {
            // A failed restore throws a message naming the write failure, while a failed import
            // returns zero.
            const std::optional<QString> error = thrownBy([&] { s.restoreFromBackupFile(path); });
            ASSERT_TRUE(error);
            EXPECT_TRUE(error->contains("disk full")) << error->toStdString();
        } else {
            EXPECT_EQ(s.importPanelFromPath(path), 0);
        }
        // Nothing claims the panel that never reached the disk.
        EXPECT_EQ(titles(s.state().panels), QStringList({"A", "B"}));
        // The selection stays on A, since the new panel was never added.
        EXPECT_EQ(s.state().selectedPanel()->title(), "A");
        EXPECT_EQ(s.state().saveFailure, "disk full");
        EXPECT_EQ(s.state().failedSaves, 1);
        EXPECT_EQ(titles(panelsOnDisk()), QStringList({"A", "B"}));

        // The disk has room again: the same file imports.
        EXPECT_EQ(restore ? s.restoreFromBackupFile(path) : s.importPanelFromPath(path), 1);
        EXPECT_EQ(s.state().saveFailure, std::nullopt);
        EXPECT_EQ(titles(panelsOnDisk()), QStringList({"A", "B", "New"}));
    }
}
