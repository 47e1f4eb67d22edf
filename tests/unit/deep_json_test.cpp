// JSON nested far deeper than any panel needs, in every file the program reads: refused as
// unreadable, never a crash, and never copied or written anywhere but the emergency copy.
#include "panels_store_fixture.h"

#include "models/button_template.h"
#include "services/preference_store.h"
#include "services/template_panel_loader.h"
#include "stores/settings_manager.h"

using namespace qb;
using namespace qb::test;

namespace {

constexpr int kDeep = 100000;

QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// A readable panel object with a deep value in one place.
struct Place
{
    const char* name;
    QByteArray panelObject;
};

QList<Place> deepPlaces()
{
    const QByteArray deep = nested(kDeep);
    const QByteArray button = R"({"label":"A","x":1,"y":2,"width":60,"height":30)";
    return {
        {"the whole value", deep},
        {"inside interactiveSpec",
         R"({"title":"Deep","buttons":[],"kind":"interactive","interactiveSpec":{"items":)" + deep + "}}"},
        {"an unknown key of a panel", R"({"title":"Deep","buttons":[],"later":)" + deep + "}"},
        {"an unknown key of a button",
         R"({"title":"Deep","buttons":[)" + button + R"(,"later":)" + deep + "}]}"},
    };
}

class DeepJsonTest : public PanelsStoreTest
{
protected:
    QStringList emergencyCopies() const
    {
        return QDir(backupRoot()).entryList({"panels_emergency_*.json"}, QDir::Files);
    }
};

} // namespace

TEST_F(DeepJsonTest, APanelFileNestedTooDeepIsUnreadableAndKeptAsItIs)
{
    for (const Place& place : deepPlaces()) {
        SCOPED_TRACE(place.name);
        QDir(backupRoot()).removeRecursively();
        QDir(templatesFolder()).removeRecursively();
        const QByteArray file = "[" + place.panelObject + "]";
        writeBytes(panelsFile(), file);
        TestPanelsStore& s = open();
        EXPECT_TRUE(s.state().loadFailed);
        ASSERT_EQ(emergencyCopies().size(), 1);
        EXPECT_EQ(readBytes(backupRoot() + "/" + emergencyCopies().first()), file);
        EXPECT_EQ(readBytes(panelsFile()), file);
        EXPECT_TRUE(entries(templatesFolder()).isEmpty());
        EXPECT_FALSE(storage.readPanelsFileMaps().has_value());
        store.reset();
    }
}

TEST_F(DeepJsonTest, ImportRestoreAndLaunchFileRefuseDeepFiles)
{
    TestPanelsStore& s = openWith({panel("Main", {button("A")})});
    int n = 0;
    for (const Place& place : deepPlaces()) {
        SCOPED_TRACE(place.name);
        for (const QByteArray& bytes : QList<QByteArray>{place.panelObject, "[" + place.panelObject + "]"}) {
            const QString path = support.scratch() + QStringLiteral("/deep%1.pnx").arg(++n);
            writeBytes(path, bytes);
            EXPECT_EQ(s.importPanelFromPath(path), 0);
            EXPECT_THROW(s.restoreFromBackupFile(path), std::exception);
        }
    }
    EXPECT_EQ(titles(s.state().panels), QStringList{"Main"});
    EXPECT_EQ(titles(panelsOnDisk()), QStringList{"Main"});

    // The same as the file named at launch: the load succeeds, the file adds nothing.
    store.reset();
    const QString launched = support.scratch() + "/Launched.pnx";
    writeBytes(launched, deepPlaces()[1].panelObject);
    launch.captureLaunchPath({launched});
    EXPECT_EQ(titles(open().state().panels), QStringList{"Main"});
}

TEST_F(DeepJsonTest, ASnapshotIsNotMadeOfADeepFileOnDiskAndTheSaveStillWrites)
{
    TestPanelsStore& s = openWith({panel("Main", {button("A")})});
    // Another program puts a deep file in place; the next save's snapshot step cannot read it.
    writeBytes(panelsFile(), "[" + deepPlaces()[2].panelObject + "]");
    settings.autoBackupEnabled = true;
    settings.backupInterval = BackupInterval::onChange;
    s.setSelectedPanelTitle("Renamed");
    ASSERT_EQ(writer.writes.size(), 1);
    EXPECT_TRUE(entries(snapshotsFolder()).isEmpty());
    EXPECT_EQ(titles(panelsOnDisk()), QStringList{"Renamed"});
}

TEST_F(DeepJsonTest, TemplatesPreferencesAndDragDataRefuseDeepInput)
{
    const QByteArray deepPanel = deepPlaces()[3].panelObject;
    for (const Place& place : deepPlaces()) {
        writeBytes(templatesFolder() + "/" + place.name + ".pnx", place.panelObject);
    }
    writeBytes(templatesFolder() + "/Fine.pnx", json::dump(panel("Fine", {button("F")}).toJson()));
    QStringList groups;
    for (const TemplateGroup& group : TemplatePanelLoader::loadAllTemplates()) {
        groups.append(group.title);
    }
    EXPECT_EQ(groups, QStringList{"Fine"});
    // A dropped template file is refused and not copied into the folder.
    const QString dropped = support.scratch() + "/Dropped.pnx";
    writeBytes(dropped, deepPanel);
    EXPECT_THROW(TemplatePanelLoader::importFromFile(dropped), std::exception);
    EXPECT_FALSE(QFile::exists(templatesFolder() + "/Deep.pnx"));

    // The preference file: the settings keep their defaults and the file is left as it is.
    const QString prefs = support.scratch() + "/preferences.json";
    const QByteArray deepPrefs = R"({"settings.fontFamily":"Serif","later":)" + nested(kDeep) + "}";
    writeBytes(prefs, deepPrefs);
    EXPECT_THROW(PreferenceStore::open(prefs), Error);
    EXPECT_EQ(readBytes(prefs), deepPrefs);

    // Drag data of the panel builder, as any program could offer it.
    const ButtonTemplate chip("A", "a", "", "T", 60, 30, std::nullopt, std::nullopt);
    EXPECT_TRUE(ButtonTemplate::fromDragData(chip.toDragData(60, 30)).has_value());
    EXPECT_FALSE(ButtonTemplate::fromDragData(QString::fromUtf8(nested(kDeep)) + "||60||30").has_value());
    EXPECT_FALSE(ButtonTemplate::fromDragData(R"({"label":"A","output":"a","later":)" +
                                              QString::fromUtf8(nested(kDeep)) + "}||60||30")
                     .has_value());
}

TEST_F(DeepJsonTest, AnUnreadableAssessmentDoesNotGrowFromSaveToSave)
{
    // Deep, but within what the reader takes; the assessment cannot be read, so it is kept.
    const int depth = json::kMaxNestingDepth - 4;
    const QByteArray file = R"([{"id":"p","title":"T","accentHex":null,"buttons":[],"kind":"interactive",)"
                            R"("interactiveSpec":{"items":)" +
                            nested(depth) + "}}]";
    writeBytes(panelsFile(), file);
    TestPanelsStore& s = open();
    ASSERT_FALSE(s.state().loadFailed);
    ASSERT_EQ(s.state().panels.size(), 1);
    EXPECT_FALSE(s.state().panels[0].interactiveSpec().has_value());

    s.savePanelsImmediately();
    const QByteArray first = readBytes(panelsFile());
    // Only the panel's own keys gain their indentation.
    EXPECT_LT(first.size(), file.size() + 128);
    EXPECT_EQ(json::parse(first), json::parse(file));
    s.setSelectedPanelTitle("T");
    s.savePanelsImmediately();
    EXPECT_EQ(readBytes(panelsFile()), first);
}
