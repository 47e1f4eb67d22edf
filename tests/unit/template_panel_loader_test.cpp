/*
 * Exercises ButtonTemplate's conversions (JSON, panel buttons, drag data) and
 * TemplatePanelLoader's saving, file naming, loading, importing and folder reveal. The helpers
 * build panel JSON directly: button gives a complete button object, and panelWith builds a panel
 * whose title key is left out only when noTitle's discarded value is passed. Each TemplatesTest
 * case works inside its own ScopedSupportFolder, whose Templates subfolder is where saves and
 * imports land. Results are checked by reading the written file back, by counting the folder's
 * files, or by loading every template again.
 */
#include "models/button_template.h"
#include "services/template_panel_loader.h"
#include "support/recording_desktop_opener.h"
#include "support/scoped_support_folder.h"
#include "support/test_files.h"
#include "utils/uuid.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

using qb::ButtonTemplate;
using qb::TemplateGroup;
using qb::TemplatePanelLoader;
using qb::json::Json;
using qb::test::throws;

namespace {

using qb::test::readFile;
using qb::test::writeFile;

// Every field is filled, with the fixed id "b", a 60x30 size and a set colour, so tests can see
// which values a template keeps and that the id is not carried over.
Json button(const char* label, const char* output)
{
    Json object = Json::object();
    object["id"] = "b";
    object["label"] = label;
    object["output"] = output;
    object["width"] = 60.0;
    object["height"] = 30.0;
    object["colorHex"] = "#ff0000";
    object["textColorHex"] = nullptr;
    return object;
}

// Any Json other than a discarded one is stored as the title unchanged, including null or a
// number, so tests can feed titles the loader must reject or rename; the buttons array is present
// even when empty.
Json panelWith(const Json& title, QList<Json> buttons = {})
{
    Json object = Json::object();
    object["id"] = "p";
    if (!title.is_discarded()) {
        object["title"] = title;
    }
    object["buttons"] = Json::array();
    for (const Json& b : buttons) {
        object["buttons"].push_back(b);
    }
    return object;
}

// A discarded value marks "no title key at all", which stays distinct from a null title even
// though both save as "Untitled".
Json noTitle()
{
    return Json(Json::value_t::discarded);
}

class TemplatesTest : public ::testing::Test
{
protected:
    QString folder() const { return support.supportFolder() + "/Templates"; }
    // Hidden files are listed so that a file named only ".pnx" is counted; entries come back
    // sorted by name.
    QStringList files() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QList<TemplateGroup> load() { return TemplatePanelLoader::loadAllTemplates(); }

    qb::test::ScopedSupportFolder support;
};

} // namespace

TEST(ButtonTemplate, JsonFormAndEquality)
{
    const ButtonTemplate t("Pain", "Pain {{date}}", "Pain", "Knee", 80, 40, QString("#112233"), std::nullopt,
                           "id-1");
    // Keys come out in a fixed order, sizes are written as doubles ("80.0"), and an absent text
    // colour is written as an explicit null.
    EXPECT_EQ(t.toJsonString(),
              "{\"id\":\"id-1\",\"label\":\"Pain\",\"output\":\"Pain {{date}}\",\"description\":"
              "\"Pain\",\"category\":\"Knee\",\"width\":80.0,\"height\":40.0,\"colorHex\":"
              "\"#112233\",\"textColorHex\":null}");
    const ButtonTemplate back = ButtonTemplate::fromJson(t.toJson());
    EXPECT_EQ(back.id(), "id-1");
    EXPECT_EQ(back.category(), "Knee");
    EXPECT_EQ(back.colorHex(), QString("#112233"));
    EXPECT_EQ(back.textColorHex(), std::nullopt);

    // An empty object takes defaults: a freshly made canonical UUID, an empty label and a 100x40
    // size.
    const ButtonTemplate empty = ButtonTemplate::fromJson(Json::object());
    EXPECT_TRUE(qb::isCanonicalUuid(empty.id()));
    EXPECT_EQ(empty.label(), "");
    EXPECT_EQ(empty.width(), 100);
    EXPECT_EQ(empty.height(), 40);
    // A field of the wrong type throws JsonError instead of falling back to its default.
    EXPECT_THROW(ButtonTemplate::fromJson(qb::json::parse(R"({"label": 3})")), qb::json::JsonError);
    EXPECT_THROW(ButtonTemplate::fromJson(qb::json::parse(R"({"width": "80"})")), qb::json::JsonError);

    // Label and output alone make a template what it is.
    const ButtonTemplate recoloured("Pain", "Pain {{date}}", "other", "Hip", 10, 10, QString("#000000"));
    // Equality and qHash look only at label and output, so description, category, size and colour
    // differences still compare equal and collapse to one QSet entry.
    EXPECT_EQ(t, recoloured);
    EXPECT_EQ(qHash(t), qHash(recoloured));
    EXPECT_FALSE(t == ButtonTemplate("Pain", "Pain", "Pain", "Knee"));
    EXPECT_EQ((QSet<ButtonTemplate>{t, recoloured}).size(), 1);
}

TEST(ButtonTemplate, FromPanelButton)
{
    // The description copies the label, the category comes from the argument, and the button's own
    // id is replaced by a new one.
    const ButtonTemplate t = ButtonTemplate::fromPanelButton(button("Left", "Left side"), "Shoulder");
    EXPECT_EQ(t.label(), "Left");
    EXPECT_EQ(t.output(), "Left side");
    EXPECT_EQ(t.description(), "Left");
    EXPECT_EQ(t.category(), "Shoulder");
    EXPECT_EQ(t.width(), 60);
    EXPECT_EQ(t.colorHex(), QString("#ff0000"));
    EXPECT_NE(t.id(), "b");

    // An output of only whitespace falls back to the label; a missing width takes the default 100
    // while the given height 25 is kept.
    const ButtonTemplate blank = ButtonTemplate::fromPanelButton(
        qb::json::parse(R"({"label": "Right", "output": "   ", "height": 25})"), "S");
    EXPECT_EQ(blank.output(), "Right");
    EXPECT_EQ(blank.width(), 100);
    EXPECT_EQ(blank.height(), 25);
    EXPECT_EQ(ButtonTemplate::fromPanelButton(qb::json::parse(R"({"label": "Up"})"), "S").output(), "Up");

    // A non-object such as "[]" and any wrongly typed field throw rather than yielding a partial
    // template.
    for (const char* bad :
         {R"({"label": 3})", R"({"label": "a", "width": "80"})", R"({"colorHex": 1})", "[]"}) {
        EXPECT_THROW(ButtonTemplate::fromPanelButton(qb::json::parse(bad), "S"), qb::json::JsonError) << bad;
    }
}

TEST(ButtonTemplate, DragData)
{
    const ButtonTemplate t("Pain", "Pain", "Pain", "Knee", 80, 40);
    // Drag data is the template's JSON followed by "||width||height", with sizes written as
    // doubles; a very large size uses exponent form ("1e+21").
    EXPECT_TRUE(t.toDragData(60, 30).endsWith("||60.0||30.0"));
    EXPECT_TRUE(t.toDragData(60.5, 1e21).endsWith("||60.5||1e+21"));

    const auto back = ButtonTemplate::fromDragData(t.toDragData(80, 40));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->button.id(), t.id());
    EXPECT_EQ(back->button.label(), "Pain");
    EXPECT_EQ(back->width, 80);
    EXPECT_EQ(back->height, 40);

    // "||" inside the template's own texts does not cut the JSON short.
    const ButtonTemplate piped("a||b", "x || y||z", "", "", 80, 40);
    // Width and height come back from the drag suffix (60x30), not from the template's own 80x40.
    const auto pipedBack = ButtonTemplate::fromDragData(piped.toDragData(60, 30));
    ASSERT_TRUE(pipedBack);
    EXPECT_EQ(pipedBack->button.label(), "a||b");
    EXPECT_EQ(pipedBack->button.output(), "x || y||z");
    EXPECT_EQ(pipedBack->width, 60);
    EXPECT_EQ(pipedBack->height, 30);

    // Fields after the height are ignored; the empty JSON object gives the template default
    // 100x40, while the drop size stays 60x30.
    const auto sized = ButtonTemplate::fromDragData("{}||60.0||30.0||ignored");
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->button.label(), "");
    EXPECT_EQ(sized->button.width(), 100);
    EXPECT_EQ(sized->button.height(), 40);
    EXPECT_EQ(sized->width, 60);
    EXPECT_EQ(sized->height, 30);

    // Each of these yields an empty result instead of throwing: too few fields, non-object JSON, a
    // non-numeric, NaN or infinite size, a wrongly typed field, and truncated JSON.
    const char* notOurs[] = {"abc||1",           "",
                             "{}||60",           "[]||60||30",
                             "{}||wide||30",     "{}||nan||30",
                             "{}||60||inf",      "{\"label\":3}||60||30",
                             "plain text||1||2", "{\"label\":\"a"};
    for (const char* text : notOurs) {
        EXPECT_FALSE(ButtonTemplate::fromDragData(text)) << text;
    }
}

TEST_F(TemplatesTest, SavingNamesFilesAfterTitles)
{
    struct Case
    {
        Json title;
        const char* file;
    };
    // Each of "/", ":", "?", "\", "*", "|", the double quote, "<", ">" and "%" becomes "-"; spaces
    // are kept, a missing or null title gives "Untitled", and an empty title gives a file named
    // only ".pnx".
    const Case cases[] = {
        {"A/B: notes?", "A-B- notes-.pnx"}, {noTitle(), "Untitled.pnx"},
        {nullptr, "Untitled.pnx"},          {"", ".pnx"},
        {"  spaced  ", "  spaced  .pnx"},   {"x\\y*z|\"<>%", "x-y-z-----.pnx"},
    };
    for (const Case& c : cases) {
        const Json panel = panelWith(c.title, {button("L", "O")});
        ASSERT_FALSE(throws([&] { TemplatePanelLoader::saveAsTemplate(panel); })) << c.file;
        EXPECT_EQ(qb::json::parse(readFile(folder() + "/" + c.file)), panel) << c.file;
    }
    // The file is pretty-printed with a two-space indent and keeps the panel's key order, so "id"
    // comes first.
    EXPECT_TRUE(readFile(folder() + "/Untitled.pnx").startsWith("{\n  \"id\": \"p\",\n"));
    // Six cases write only five files, because the missing and null titles both write
    // "Untitled.pnx".
    EXPECT_EQ(files().size(), 5);
    // A title that is not a string makes the save throw.
    EXPECT_TRUE(throws([&] { TemplatePanelLoader::saveAsTemplate(panelWith(5)); }));

    // The second panel of one title replaces the first.
    ASSERT_FALSE(throws([&] { TemplatePanelLoader::saveAsTemplate(panelWith("Knee", {button("1", "")})); }));
    ASSERT_FALSE(throws([&] {
        TemplatePanelLoader::saveAsTemplate(panelWith("Knee", {button("2", ""), button("3", "")}));
    }));
    // The second save of "Knee" overwrote the first, so the file holds its two buttons and not
    // one.
    EXPECT_EQ(qb::json::parse(readFile(folder() + "/Knee.pnx"))["buttons"].size(), 2u);
}

TEST_F(TemplatesTest, FileNamesFromTitlesAreSafeOnLinux)
{
    const QString cjk100 = QString(100, QChar(0x819D));
    const QString emoji = QString::fromUtf8("\xF0\x9F\xA6\xB4");
    struct Case
    {
        QString title;
        QString file;
    };
    // Limits are counted in UTF-8 bytes: 255 minus the 4 of ".pnx" leaves 251, so 83 three-byte
    // characters (249 bytes) fit and 84 (252) would not; 62 four-byte characters make 248 bytes,
    // while 63 would make 252.
    const Case cases[] = {
        // 100 characters of 3 bytes each: cut to 83 characters, 249 bytes, plus ".pnx".
        {cjk100, QString(83, QChar(0x819D)) + ".pnx"},
        // A four-byte character is never split: 62 fit in the 251 bytes before the extension.
        {emoji.repeated(70), emoji.repeated(62) + ".pnx"},
        {QString(300, 'a'), QString(251, 'a') + ".pnx"},
        {QStringLiteral("a") + QChar(0) + "b/c", "a-b-c.pnx"},
        {".", "..pnx"},
        {"..", "...pnx"},
    };
    // A NUL and "/" are each replaced by "-", and "." or ".." only gain the extension, so no case
    // names the folder itself or its parent.
    for (const Case& c : cases) {
        const QString name = TemplatePanelLoader::templateFileName(c.title);
        EXPECT_EQ(name, c.file) << c.title.size();
        EXPECT_LE(name.toUtf8().size(), 255);
        const Json panel = panelWith(qb::json::toStd(c.title), {button("L", "O")});
        ASSERT_FALSE(throws([&] { TemplatePanelLoader::saveAsTemplate(panel); })) << c.file.toStdString();
        EXPECT_EQ(qb::json::parse(readFile(folder() + "/" + c.file)), panel);
    }
    // Each saved template loads again under its whole title.
    QStringList titles;
    for (const TemplateGroup& g : load()) {
        titles.append(g.title);
    }
    // The group title comes from the JSON inside the file, so the 100-character title survives
    // even though its file name was cut to 83 characters.
    EXPECT_TRUE(titles.contains(cjk100));
    // Every case wrote a distinct file; none overwrote another.
    EXPECT_EQ(files().size(), static_cast<qsizetype>(std::size(cases)));
}

TEST_F(TemplatesTest, LoadingTakesPnxFilesInNameOrder)
{
    ASSERT_FALSE(
        throws([&] { TemplatePanelLoader::saveAsTemplate(panelWith("Shoulder", {button("Up", "up")})); }));
    ASSERT_FALSE(throws([&] { TemplatePanelLoader::saveAsTemplate(panelWith("", {button("Hidden", "")})); }));
    // With its title removed, this panel is named after its file stem "Old", and the upper-case
    // ".PNX" extension is still picked up.
    Json old = panelWith("x", {button("Old button", "")});
    old.erase("title");
    writeFile(folder() + "/Old.PNX", qb::json::dump(old));
    writeFile(folder() + "/Alpha.pnx", qb::json::dump(panelWith("Zeta", {button("A1", "")})));
    // A second file under an earlier group title replaces its buttons in its place.
    writeFile(folder() + "/Zulu.pnx",
              qb::json::dump(panelWith("Zeta", {button("Z1", ""), button("Z2", "")})));
    // None of the next files yields a group: a non-.pnx file, a file in a subfolder, broken JSON,
    // a bad button, a non-string title and a non-object. A panel without a buttons key still loads
    // as an empty group.
    writeFile(folder() + "/data.json", qb::json::dump(panelWith("Json")));
    writeFile(folder() + "/Sub/Inner.pnx", qb::json::dump(panelWith("Inner")));
    writeFile(folder() + "/Broken.pnx", "{\"title\": ");
    writeFile(folder() + "/BadButton.pnx",
              qb::json::dump(panelWith("Bad", {qb::json::parse(R"({"label": 1})")})));
    writeFile(folder() + "/BadTitle.pnx", qb::json::dump(panelWith(7)));
    writeFile(folder() + "/List.pnx", "[]");
    writeFile(folder() + "/NoButtons.pnx", R"({"title": "Empty"})");

    const QList<TemplateGroup> groups = load();
    QStringList titles;
    for (const TemplateGroup& g : groups) {
        titles.append(g.title);
    }
    // Groups follow file-name order (Alpha, NoButtons, Old, Shoulder); Zulu.pnx shares Alpha's
    // title "Zeta", so its buttons replace Alpha's in Alpha's place, and the ".pnx" saved with an
    // empty title gives no group.
    EXPECT_EQ(titles, (QStringList{"Zeta", "Empty", "Old", "Shoulder"}));
    ASSERT_EQ(groups.size(), 4);
    ASSERT_EQ(groups[0].buttons.size(), 2);
    EXPECT_EQ(groups[0].buttons[1].label(), "Z2");
    // Each loaded button takes its group's title as its category.
    EXPECT_EQ(groups[0].buttons[1].category(), "Zeta");
    EXPECT_TRUE(groups[1].buttons.isEmpty());
    EXPECT_EQ(groups[2].buttons[0].category(), "Old");
    EXPECT_EQ(groups[3].buttons[0].output(), "up");
    // Same order on every load.
    QStringList again;
    for (const TemplateGroup& g : load()) {
        again.append(g.title);
    }
    EXPECT_EQ(again, titles);
}

TEST_F(TemplatesTest, ImportCopiesTheFileUnderItsTitle)
{
    Json knee = panelWith("x", {button("1", ""), button("2", ""), button("3", "")});
    knee.erase("title");
    // The leading spaces and trailing newline let the check confirm the file is copied byte for
    // byte rather than rewritten.
    const QByteArray bytes = "  " + qb::json::dump(knee) + "\n";
    writeFile(support.scratch() + "/drop/Knee.pnx", bytes);
    // With no title in the file, the file stem "Knee" names both the message and the copied file.
    EXPECT_EQ(TemplatePanelLoader::importFromFile(support.scratch() + "/drop/Knee.pnx"),
              "Successfully added 'Knee' as a template with 3 button(s).");
    EXPECT_EQ(readFile(folder() + "/Knee.pnx"), bytes);

    writeFile(support.scratch() + "/drop/s.pnx", qb::json::dump(panelWith("50% of %1: hip")));
    // The title appears in the message verbatim, "%1" included, while its file name replaces "%"
    // and ":" like any save.
    EXPECT_EQ(TemplatePanelLoader::importFromFile(support.scratch() + "/drop/s.pnx"),
              "Successfully added '50% of %1: hip' as a template with 0 button(s).");
    EXPECT_TRUE(QFile::exists(folder() + "/50- of -1- hip.pnx"));

    // Non-object content, a non-string title, a non-array buttons value and invalid JSON each
    // throw with a message, and nothing is copied into the folder.
    const char* bad[] = {"[1]", "{\"title\": 1}", "{\"buttons\": {}}", "not json"};
    for (const char* content : bad) {
        writeFile(support.scratch() + "/drop/bad.pnx", content);
        QString message;
        EXPECT_TRUE(throws([&] { TemplatePanelLoader::importFromFile(support.scratch() + "/drop/bad.pnx"); },
                           &message))
            << content;
        EXPECT_FALSE(message.isEmpty());
    }
    EXPECT_TRUE(
        throws([&] { TemplatePanelLoader::importFromFile(support.scratch() + "/drop/missing.pnx"); }));
    EXPECT_FALSE(QFile::exists(folder() + "/bad.pnx"));
}

TEST_F(TemplatesTest, ImportingATemplateOntoItselfKeepsIt)
{
    ASSERT_FALSE(throws([&] { TemplatePanelLoader::saveAsTemplate(panelWith("Hip", {button("1", "")})); }));
    const QByteArray before = readFile(folder() + "/Hip.pnx");
    // Importing a file that already sits in the Templates folder reports success and leaves its
    // bytes unchanged.
    EXPECT_EQ(TemplatePanelLoader::importFromFile(folder() + "/Hip.pnx"),
              "Successfully added 'Hip' as a template with 1 button(s).");
    EXPECT_EQ(readFile(folder() + "/Hip.pnx"), before);
    // Also through another spelling of the same path.
    EXPECT_FALSE(throws([&] { TemplatePanelLoader::importFromFile(folder() + "/../Templates/./Hip.pnx"); }));
    EXPECT_EQ(readFile(folder() + "/Hip.pnx"), before);
}

TEST_F(TemplatesTest, RevealOpensTheFolder)
{
    // The recording opener captures the folder that reveal asks to open instead of opening it.
    qb::test::RecordingDesktopOpener opener;
    TemplatePanelLoader::revealTemplatesFolder();
    EXPECT_EQ(opener.folders, QStringList{folder()});
    // Revealing also creates the folder when it does not exist.
    EXPECT_TRUE(QDir(folder()).exists());
    EXPECT_EQ(TemplatePanelLoader::getTemplatesDirectory(), folder());
}

TEST_F(TemplatesTest, PanelRecordsSaveAndLoadAsTemplates)
{
    const qb::PanelButton pain(std::nullopt, "Pain", QString("Pain {{date}}"), 0, 0, 70, 35);
    const qb::PanelDefinition knee(std::nullopt, "Knee", std::nullopt, {pain});
    // This overload takes a PanelDefinition record instead of JSON; it loads back with its output
    // and width, but with a new button id.
    ASSERT_FALSE(throws([&] { TemplatePanelLoader::saveAsTemplate(knee); }));
    const QList<TemplateGroup> groups = load();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].title, "Knee");
    ASSERT_EQ(groups[0].buttons.size(), 1);
    EXPECT_EQ(groups[0].buttons[0].output(), "Pain {{date}}");
    EXPECT_EQ(groups[0].buttons[0].width(), 70);
    EXPECT_NE(groups[0].buttons[0].id(), pain.id());
}
