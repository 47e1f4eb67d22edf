/*
 * Unit tests fix the value rules of the panel records: two colour-string parsers, the colours a
 * PanelButton derives from its hex strings, the action type inferred from a button's output, the
 * size presets, copyWith and its keep-or-clear rules, equality and hashing, and the exact JSON the
 * records read and write. Most tests are tables of cases run through one assertion, with the input
 * streamed into the failure message so a failing row names itself. The JSON tests compare whole
 * dumped text, so key order, real-number formatting and indentation are all part of what they pin
 * down.
 */
#include "models/button_action_type.h"
#include "models/button_size_preset.h"
#include "models/color_string.h"
#include "models/panel_button.h"
#include "models/panel_definition.h"
#include "utils/json.h"
#include "utils/uuid.h"

#include <gtest/gtest.h>

using namespace qb;
using json::Json;

namespace {

// Every case gets the same id, label, output and a 60 by 30 frame at the origin, so only the two
// colour strings vary; the nullopt before them is the image path, by the constructor order used
// further down.
PanelButton button(std::optional<QString> colorHex = std::nullopt,
                   std::optional<QString> textColorHex = std::nullopt)
{
    return PanelButton(QStringLiteral("b"), QStringLiteral("Label"), QStringLiteral("out"), 0, 0, 60, 30,
                       std::nullopt, colorHex, textColorHex);
}

// Turns a colour into its packed ARGB integer so the expectations compare plain numbers.
QRgb rgba(const QColor& c)
{
    return c.rgba();
}

} // namespace

TEST(ColorString, Table)
{
    struct Case
    {
        const char* text;
        std::optional<QRgb> argb;
    };
    // Six or eight hex digits are accepted in either case, with one optional leading "#" and
    // surrounding spaces trimmed; eight digits put alpha first, so "#803B82F6" gives alpha 0x80
    // over 3B82F6. Three-digit shorthand, a doubled "#", ten digits, a bad digit and "+" or "0x"
    // prefixes are all rejected.
    const Case cases[] = {
        {"#3B82F6", 0xFF3B82F6},       {"3B82F6", 0xFF3B82F6},    {"  #3b82f6 ", 0xFF3B82F6},
        {"#803B82F6", 0x803B82F6},     {"80ff0000", 0x80FF0000},  {"#FFF", std::nullopt},
        {"#3B82G6", std::nullopt},     {"", std::nullopt},        {"##3B82F6", std::nullopt},
        {"#3B82F6FF00", std::nullopt}, {"+3B82F6", std::nullopt}, {"0x3B82F6", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QColor> parsed = parseColorString(QString::fromUtf8(c.text));
        // ASSERT rather than EXPECT: when presence disagrees the test stops here, so *c.argb is
        // never read from an empty optional.
        ASSERT_EQ(parsed.has_value(), c.argb.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->rgba(), *c.argb) << c.text;
        }
    }
}

// The builder's chips read a template's colour by a rule of their own: every "#" is dropped
// wherever it stands, and nothing else is forgiven.
TEST(ColorString, TemplateChipRule)
{
    struct Case
    {
        const char* text;
        std::optional<QRgb> argb;
    };
    // Because every "#" is removed first, "##00FF00" and "#00FF00#" both pass, and "#80#00ff00"
    // reads as 8000ff00, green at alpha 0x80; "###" leaves nothing and fails. Unlike
    // parseColorString, spaces are not trimmed, so a leading or trailing space rejects the string.
    const Case cases[] = {
        {"##00FF00", 0xFF00FF00},      {"#00FF00#", 0xFF00FF00},
        {"#80#00ff00", 0x8000FF00},    {"00FF00", 0xFF00FF00},
        {"#803B82F6", 0x803B82F6},     {" #00FF00", std::nullopt},
        {"#00FF00 ", std::nullopt},    {"#FFF", std::nullopt},
        {"#00FG00", std::nullopt},     {"", std::nullopt},
        {"###", std::nullopt},         {"+0FF00", std::nullopt},
        {"#3B82F6FF00", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QColor> parsed = qb::parseTemplateColorString(QString::fromUtf8(c.text));
        ASSERT_EQ(parsed.has_value(), c.argb.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->rgba(), *c.argb) << c.text;
        }
    }
}

TEST(PanelButton, DerivedColours)
{
    struct Case
    {
        std::optional<QString> colorHex;
        std::optional<QString> textColorHex;
        QRgb background;
        QRgb text;
    };
    // The fallback background: grey 9E with alpha qRound(0.15 * 255) = qRound(38.25) = 38.
    const QRgb greyTranslucent = qRgba(0x9E, 0x9E, 0x9E, qRound(0.15 * 255));
    // An absent or unparsable colorHex gives the translucent grey with white text; a parsed
    // background picks its text by luminance, black on #FFFFFF and white on #3B82F6. A parsed
    // textColorHex overrides that choice, but an unparsable one gives white even on a white
    // background, and a fully transparent white still gets black text.
    const Case cases[] = {
        {std::nullopt, std::nullopt, greyTranslucent, 0xFFFFFFFF},
        {QStringLiteral("#FFFFFF"), std::nullopt, 0xFFFFFFFF, 0xFF000000},
        {QStringLiteral("#3B82F6"), std::nullopt, 0xFF3B82F6, 0xFFFFFFFF},
        {QStringLiteral("nonsense"), std::nullopt, greyTranslucent, 0xFFFFFFFF},
        {QStringLiteral("#FFFFFF"), QStringLiteral("nope"), 0xFFFFFFFF, 0xFFFFFFFF},
        {QStringLiteral("#000000"), QStringLiteral("#ff0000"), 0xFF000000, 0xFFFF0000},
        // Alpha does not count towards luminance.
        {QStringLiteral("#00FFFFFF"), std::nullopt, 0x00FFFFFF, 0xFF000000},
    };
    for (const Case& c : cases) {
        const PanelButton b = button(c.colorHex, c.textColorHex);
        // The message shows the colour string, or "-" when there is none.
        EXPECT_EQ(rgba(b.color()), c.background) << c.colorHex.value_or("-").toStdString();
        EXPECT_EQ(rgba(b.textColor()), c.text) << c.colorHex.value_or("-").toStdString();
    }
}

TEST(PanelButton, LuminanceBoundaryGivesWhite)
{
    // Grey levels around luminance 0.6: the last level at or below it gives white text.
    int firstBlack = -1;
    // QColor::name() yields a "#rrggbb" string, which the parser accepts, so each level goes
    // through the same path as stored text; the scan stops at the first level whose text turns
    // black.
    for (int level = 0; level < 256; ++level) {
        const QString hex = QColor(level, level, level).name();
        if (button(hex).textColor() == QColor(Qt::black)) {
            firstBlack = level;
            break;
        }
    }
    // Level 0 must give white text; this also guarantees firstBlack - 1 below is a real grey level
    // and not a value derived from -1.
    ASSERT_GT(firstBlack, 0);
    // Together these two checks show the cut is strict: luminance above 0.6 gives black, and a
    // level at exactly or just under 0.6 still gives white.
    EXPECT_GT(relativeLuminance(QColor(firstBlack, firstBlack, firstBlack)), 0.6);
    EXPECT_LE(relativeLuminance(QColor(firstBlack - 1, firstBlack - 1, firstBlack - 1)), 0.6);
}

TEST(PanelDefinition, AccentColour)
{
    // A default panel and one whose accent string does not parse both fall back to the same
    // accent, 0xFF2196F3.
    EXPECT_EQ(PanelDefinition().accentColor().rgba(), 0xFF2196F3);
    EXPECT_EQ(PanelDefinition(std::nullopt, "t", QStringLiteral("bad")).accentColor().rgba(), 0xFF2196F3);
    EXPECT_EQ(PanelDefinition(std::nullopt, "t", QStringLiteral("#ff0000")).accentColor().rgba(), 0xFFFF0000);
}

TEST(ButtonActionType, InferFromOutput)
{
    struct Case
    {
        const char* output;
        ButtonActionType::Value expected;
    };
    // The output, trimmed of surrounding whitespace, must be one token whose kind is written in
    // lower case; text before the token, a capitalised kind, two tokens on separate lines or a
    // missing closing brace all leave plain text. An empty payload still counts as a link, and
    // "{{url:a}}b}}" is still read as a single link token.
    const Case cases[] = {
        {"", ButtonActionType::text},
        {"plain", ButtonActionType::text},
        {"{{image:/a.png}}", ButtonActionType::injectImage},
        {"{{file:C:/x.pdf}}", ButtonActionType::openFile},
        {"  {{url:example.org}}\n", ButtonActionType::openLink},
        {"{{url:}}", ButtonActionType::openLink},
        {"{{URL:example.org}}", ButtonActionType::text},
        {"see {{url:example.org}}", ButtonActionType::text},
        {"{{url:a}}\n{{url:b}}", ButtonActionType::text},
        {"{{url:example.org}", ButtonActionType::text},
        {"{{url:a}}b}}", ButtonActionType::openLink},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ButtonActionType::inferFromOutput(QString::fromUtf8(c.output)), c.expected) << c.output;
    }
    QString payload;
    // tokenPayload is stricter than inference: "{{url:}}" is inferred as openLink but yields no
    // payload. A match trims the surrounding spaces and writes the text between the colon and the
    // braces through the pointer.
    EXPECT_FALSE(ButtonActionType::tokenPayload("{{url:}}", ButtonActionType::openLink, &payload));
    EXPECT_TRUE(ButtonActionType::tokenPayload(" {{file:/x}} ", ButtonActionType::openFile, &payload));
    EXPECT_EQ(payload, "/x");
}

TEST(ButtonSizePreset, Sizes)
{
    EXPECT_EQ(ButtonSizePreset::label(ButtonSizePreset::small), "Small");
    // The standard preset is the same 60 by 30 used by the button() helper at the top.
    EXPECT_EQ(ButtonSizePreset::width(ButtonSizePreset::standard), 60);
    EXPECT_EQ(ButtonSizePreset::height(ButtonSizePreset::standard), 30);
    EXPECT_EQ(ButtonSizePreset::width(ButtonSizePreset::large), 80);
    EXPECT_EQ(ButtonSizePreset::height(ButtonSizePreset::small), 20);
}

TEST(PanelButton, CopyWithClearsOnlyClearableFields)
{
    const PanelButton b(std::nullopt, "L", QStringLiteral("out"), 1, 2, 3, 4, QStringLiteral("/img"),
                        QStringLiteral("#111111"), QStringLiteral("#222222"), 12.0, 5.0);
    // A nullopt id makes the constructor generate a canonical UUID.
    EXPECT_TRUE(isCanonicalUuid(b.id()));

    // colorHex cannot be cleared: passing nullopt for it keeps "#111111", and copyWith keeps the
    // id and every field not named.
    const PanelButton kept = b.copyWith({.label = "New", .colorHex = std::nullopt});
    EXPECT_EQ(kept.label(), "New");
    EXPECT_EQ(kept.colorHex(), QStringLiteral("#111111"));
    EXPECT_EQ(kept.output(), QStringLiteral("out"));
    EXPECT_EQ(kept.id(), b.id());

    // output, imagePath and textColorHex can be cleared: nullopt here removes the value, while
    // untouched fields such as fontSize stay as they were.
    const PanelButton cleared =
        b.copyWith({.output = std::nullopt, .imagePath = std::nullopt, .textColorHex = std::nullopt});
    EXPECT_FALSE(cleared.output());
    EXPECT_FALSE(cleared.imagePath());
    EXPECT_FALSE(cleared.textColorHex());
    EXPECT_EQ(cleared.fontSize(), 12.0);

    const PanelButton set = b.copyWith({.output = "x", .x = 9.0, .cornerRadius = 1.0});
    EXPECT_EQ(set.output(), QStringLiteral("x"));
    EXPECT_EQ(set.x(), 9.0);
    EXPECT_EQ(set.cornerRadius(), 1.0);
    // The derived colours follow the copy, not the original's cache.
    EXPECT_EQ(b.color().rgba(), 0xFF111111);
    EXPECT_EQ(b.copyWith({.colorHex = "#ffffff"}).color().rgba(), 0xFFFFFFFF);
}

TEST(PanelRecords, Equality)
{
    const PanelButton a = button();
    // Equality covers every button field, including cornerRadius and textColorHex, and qHash
    // agrees with it.
    EXPECT_EQ(a, a.copyWith({}));
    EXPECT_EQ(qHash(a), qHash(a.copyWith({})));
    EXPECT_NE(a, a.copyWith({.cornerRadius = 4.0}));
    EXPECT_NE(a, a.copyWith({.textColorHex = "#000000"}));

    const PanelDefinition p(QStringLiteral("p"), "T", QStringLiteral("#ff0000"), {a});
    // Panel equality and hashing leave the buttons out: p with one button equals its copy with
    // none, while a changed title makes them differ.
    const PanelDefinition sameHead = p.copyWith({.buttons = QList<PanelButton>{}});
    EXPECT_EQ(p, sameHead);
    EXPECT_EQ(qHash(p), qHash(sameHead));
    EXPECT_NE(p, p.copyWith({.title = "U"}));
}

TEST(PanelDefinition, CopyWithKeepsKindAndCannotClear)
{
    const PanelDefinition p(QStringLiteral("p"), "T", QStringLiteral("#ff0000"), {},
                            PanelDefinition::interactiveKind, InteractivePanelSpec{});
    // As with a button's colour, a nullopt accentHex keeps the old accent; the kind and the
    // interactive spec carry over into the copy.
    const PanelDefinition c = p.copyWith({.title = "U", .accentHex = std::nullopt});
    EXPECT_EQ(c.accentHex(), QStringLiteral("#ff0000"));
    EXPECT_TRUE(c.isInteractive());
    EXPECT_TRUE(c.interactiveSpec().has_value());
    // The kind string must match exactly; the capitalised "Interactive" does not make a panel
    // interactive.
    EXPECT_FALSE(
        PanelDefinition(std::nullopt, "T", std::nullopt, {}, QStringLiteral("Interactive")).isInteractive());
}

TEST(PanelButton, JsonKeysOrderAndReals)
{
    // Whole numbers are accepted for the real fields, and a missing id is filled with a new UUID
    // on every parse, so two parses of the same text differ in id.
    const Json j = json::parse(R"({"label":"A","x":20,"y":1.5,"width":60,"height":30,"fontSize":12})");
    const PanelButton b = PanelButton::fromJson(j);
    EXPECT_TRUE(isCanonicalUuid(b.id()));
    EXPECT_NE(PanelButton::fromJson(j).id(), b.id());
    EXPECT_EQ(b.x(), 20.0);
    const QByteArray out = json::dump(b.toJson());
    // toJson writes keys in a fixed order with two-space indents, writes absent optionals as null,
    // and always writes reals with a decimal point, so 20 becomes 20.0.
    const QByteArray expected = "{\n  \"id\": \"" + b.id().toUtf8() +
                                "\",\n  \"label\": \"A\",\n  \"output\": null,\n  \"imagePath\": null,\n"
                                "  \"x\": 20.0,\n  \"y\": 1.5,\n  \"width\": 60.0,\n  \"height\": 30.0,\n"
                                "  \"colorHex\": null,\n  \"textColorHex\": null,\n  \"fontSize\": 12.0,\n"
                                "  \"cornerRadius\": null\n}";
    EXPECT_EQ(out.toStdString(), expected.toStdString());
}

TEST(PanelRecords, UnreadableObjects)
{
    // In order: no label, a string x, no x, a numeric label, a numeric output, a string fontSize
    // and a null height; each must throw JsonError both on its own and inside a panel's buttons
    // array.
    const char* badButtons[] = {
        R"({"x":0,"y":0,"width":1,"height":1})",
        R"({"label":"A","x":"0","y":0,"width":1,"height":1})",
        R"({"label":"A","y":0,"width":1,"height":1})",
        R"({"label":7,"x":0,"y":0,"width":1,"height":1})",
        R"({"label":"A","x":0,"y":0,"width":1,"height":1,"output":3})",
        R"({"label":"A","x":0,"y":0,"width":1,"height":1,"fontSize":"big"})",
        R"({"label":"A","x":0,"y":0,"width":1,"height":null})",
    };
    for (const char* text : badButtons) {
        EXPECT_THROW(PanelButton::fromJson(json::parse(text)), json::JsonError) << text;
        const Json panel = Json{{"title", "T"}, {"buttons", Json::array({json::parse(text)})}};
        EXPECT_THROW(PanelDefinition::fromJson(panel), json::JsonError) << text;
    }
    // Wrong types for title, buttons, a button element, id, kind and accentHex each reject the
    // panel.
    const char* badPanels[] = {
        R"({"title":3})", R"({"buttons":{}})", R"({"buttons":[1]})",
        R"({"id":5})",    R"({"kind":true})",  R"({"accentHex":[]})",
    };
    for (const char* text : badPanels) {
        EXPECT_THROW(PanelDefinition::fromJson(json::parse(text)), json::JsonError) << text;
    }
    // A null title or buttons counts as absent: the title becomes "Untitled", the list is empty
    // and a new id is made.
    const PanelDefinition defaults =
        PanelDefinition::fromJson(json::parse(R"({"buttons":null,"title":null})"));
    EXPECT_EQ(defaults.title(), "Untitled");
    EXPECT_TRUE(defaults.buttons().isEmpty());
    EXPECT_TRUE(isCanonicalUuid(defaults.id()));
}

TEST(PanelDefinition, JsonKeysOmitAbsentKindAndSpec)
{
    const PanelDefinition p(QStringLiteral("p"), "T");
    // With no kind and no spec, only four keys are written, and kind and interactiveSpec are left
    // out altogether.
    EXPECT_EQ(json::dump(p.toJson()).toStdString(),
              "{\n  \"id\": \"p\",\n  \"title\": \"T\",\n  \"accentHex\": null,\n  \"buttons\": []\n}");
}

TEST(PanelDefinition, UnreadableSpecIsKeptAndWrittenBack)
{
    // A threshold without "op" makes the assessment unreadable; it must survive a save as it was.
    const Json spec = json::parse(
        R"({"items":[],"criticalThresholds":[{"value":1}],"newerKey":{"a":[1,2.5,"x"]},"hideValues":false})");
    const Json panelJson = Json{{"id", "p"},
                                {"title", "T"},
                                {"accentHex", nullptr},
                                {"buttons", Json::array()},
                                {"kind", "interactive"},
                                {"interactiveSpec", spec}};
    // The spec cannot be parsed, yet fromJson does not throw: it keeps the raw JSON aside and
    // leaves interactiveSpec() empty.
    const PanelDefinition p = PanelDefinition::fromJson(panelJson);
    EXPECT_FALSE(p.interactiveSpec().has_value());
    ASSERT_TRUE(p.unreadableInteractiveSpec() != nullptr);
    // Written back as it was read, as one compact line (a re-indented copy would grow with its
    // depth at every save).
    const QByteArray written = json::dump(p.toJson());
    // The round trip reproduces the input whole, unknown keys and mixed-type arrays included.
    EXPECT_EQ(json::parse(written), panelJson);
    EXPECT_TRUE(
        written.contains(QByteArray(QByteArray("\"interactiveSpec\": ") + json::dumpCompact(spec) + "\n")));

    // Edits that do not touch the assessment keep it; a new assessment replaces it.
    EXPECT_EQ(json::parse(json::dumpCompact(p.copyWith({.title = "U"}).toJson()["interactiveSpec"])), spec);
    // Supplying a parsed spec drops the raw one, and the new spec is the one written.
    const PanelDefinition replaced = p.copyWith({.interactiveSpec = InteractivePanelSpec{}});
    EXPECT_FALSE(replaced.unreadableInteractiveSpec() != nullptr);
    EXPECT_EQ(replaced.toJson()["interactiveSpec"]["items"], Json::array());

    // A value that is not an object is kept too.
    Json oddPanel = panelJson;
    // A string in place of an object is not parsed either; it is kept and written back unchanged.
    oddPanel["interactiveSpec"] = "legacy";
    EXPECT_EQ(json::parse(json::dump(PanelDefinition::fromJson(oddPanel).toJson())), oddPanel);
}
