/*
 * Checks the quick-action kinds and the store that keeps the six quick-action slots. The kind
 * tests render each kind at fixed clock readings and check that groups, JSON names and English
 * labels line up with the enumeration. The store tests write raw JSON into a preferences file in a
 * temporary folder and open a QuickActionsStore over it through PreferenceStore. They then check
 * how slot lists and custom texts are read, written back, reloaded and refused when the file
 * cannot be written.
 */
#include "stores/quick_actions_store.h"

#include "l10n/app_locale.h"
#include "l10n/generated/app_localizations.h"
#include "services/preference_keys.h"
#include "services/preference_store.h"
#include "utils/json.h"

#include "support/fake_time.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qb;
using Q = QuickActionType;

namespace {

TEST(QuickActionType, OutputsAtAFixedTime)
{
    // Just after midnight on 3 March 2026, and an afternoon for the 12-hour clock.
    const QDateTime night(QDate(2026, 3, 3), QTime(0, 4, 9));
    const QDateTime afternoon(QDate(2026, 11, 21), QTime(15, 7));
    // Each case pairs a kind with the moment it is rendered at and the exact text expected.
    struct Case
    {
        Q kind;
        QDateTime when;
        QString output;
    };
    // Punctuation, layout and side kinds give the same text at any moment. Undo, the three custom
    // kinds and none give an empty string here.
    const Case cases[] = {
        {Q::date, night, "Mar 3, 2026"},
        {Q::dateShort, night, "03/03/2026"},
        {Q::dateLong, afternoon, "November 21, 2026"},
        {Q::time, afternoon, "3:07 PM"},
        {Q::time, night, "12:04 AM"},
        {Q::time24h, night, "00:04"},
        {Q::time24h, afternoon, "15:07"},
        {Q::day, night, "03"},
        {Q::month, afternoon, "November"},
        {Q::year, night, "2026"},
        {Q::dateTime, afternoon, "Nov 21, 2026 3:07 PM"},
        {Q::newLine, night, "\n"},
        {Q::tab, night, "\t"},
        {Q::space, night, " "},
        {Q::comma, night, ", "},
        {Q::fullStop, night, ". "},
        {Q::colon, night, ": "},
        {Q::semicolon, night, "; "},
        {Q::dash, night, QString::fromUtf8(" \xE2\x80\x94 ")},
        {Q::openBracket, night, "("},
        {Q::closeBracket, night, ") "},
        {Q::forwardSlash, night, "/"},
        {Q::plus, night, " + "},
        {Q::equals, night, " = "},
        {Q::hash, night, "#"},
        {Q::at, night, "@"},
        {Q::left, night, "Left "},
        {Q::right, night, "Right "},
        {Q::bilateral, night, "Bilateral "},
        {Q::separator, night, "\n---\n"},
        {Q::doubleSeparator, night, "\n===\n"},
        {Q::bullet, night, QString::fromUtf8("\n\xE2\x80\xA2 ")},
        {Q::numberDot, night, "\n1. "},
        {Q::undo, night, ""},
        {Q::custom1, night, ""},
        {Q::custom2, night, ""},
        {Q::custom3, night, ""},
        {Q::none, night, ""},
    };
    // The kind's name is streamed into the failure message, so a mismatch shows which case broke.
    for (const Case& c : cases) {
        EXPECT_EQ(QuickActionTypeX::output(c.kind, c.when), c.output)
            << QuickActionTypeX::name(c.kind).toStdString();
    }
    // Without a time given, the output is made from the clock when it is read.
    test::ScopedTime time(night);
    EXPECT_EQ(QuickActionTypeX::output(Q::date), "Mar 3, 2026");
    // Moving the fake clock between two calls shows that the output is not cached: each call reads
    // the clock again.
    time.clock.set(afternoon);
    EXPECT_EQ(QuickActionTypeX::output(Q::date), "Nov 21, 2026");
}

TEST(QuickActionType, NamesLabelsAndGroups)
{
    // Each group's kinds are appended in the order of kQuickActionGroups, so position k of listed
    // must hold kind k.
    QList<Q> listed;
    for (QuickActionGroup group : kQuickActionGroups) {
        listed += QuickActionGroupX::kinds(group);
    }
    // Every kind in exactly one group, the groups following the enumeration's order.
    ASSERT_EQ(listed.size(), kQuickActionTypeCount);
    for (int k = 0; k < kQuickActionTypeCount; ++k) {
        const Q kind = static_cast<Q>(k);
        EXPECT_EQ(listed[k], kind);
        // A kind's name must parse back to the same kind, so name and fromJson are inverses over
        // the whole enumeration.
        EXPECT_EQ(QuickActionTypeX::fromJson(QuickActionTypeX::name(kind)), kind);
    }
    // Names are matched exactly. The stored name is lower case ("date" loads as date further
    // below), so "Date" and the empty string both fall back to none.
    EXPECT_EQ(QuickActionTypeX::fromJson("Date"), Q::none);
    EXPECT_EQ(QuickActionTypeX::fromJson(""), Q::none);
    EXPECT_EQ(QuickActionGroupX::kinds(QuickActionGroup::clinical).first(), Q::left);

    // Labels come from the English localization table, and a label can differ from the kind's
    // output, as the dateShort label shows.
    const auto english = lookupAppLocalizations(AppLocale{"en", {}, {}});
    EXPECT_EQ(QuickActionTypeX::label(Q::dateShort, *english), "Date /");
    EXPECT_EQ(QuickActionTypeX::label(Q::none, *english), "Empty");
    EXPECT_EQ(QuickActionGroupX::label(QuickActionGroup::custom, *english), "Custom text");
    EXPECT_EQ(QuickActionGroupX::label(QuickActionGroup::empty, *english), "Clear");
}

class QuickActionsStoreTest : public ::testing::Test
{
protected:
    QString path() const { return dir.filePath("preferences.json"); }

    // Overwrites preferences.json with the given bytes before opening a store, so malformed
    // content reaches the store exactly as written.
    std::unique_ptr<QuickActionsStore> storeWith(const QByteArray& storedJson)
    {
        QFile f(path());
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(storedJson);
        f.close();
        return std::make_unique<QuickActionsStore>(PreferenceStore::open(path()));
    }

    // Reads the file back with the JSON library, to check what the store wrote without going
    // through the store's own reading.
    json::Json stored() const
    {
        QFile f(path());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return json::parse(f.readAll());
    }

    // Each test gets a fresh temporary folder, so no file carries over between tests.
    QTemporaryDir dir;
};

TEST_F(QuickActionsStoreTest, StoredSlotsLoad)
{
    const QList<Q> defaults = QuickActionsState::defaults().actions;
    EXPECT_EQ(defaults, (QList<Q>{Q::newLine, Q::date, Q::time, Q::tab, Q::undo, Q::none}));
    struct Case
    {
        const char* stored;
        QList<Q> actions;
    };
    // The slot list is stored as a JSON string holding an array of names. Unknown names become
    // none in place, a short list is padded with none to six, and a long one is cut to six.
    // Anything that is not an array of strings falls back to the defaults: text that is not JSON,
    // an object, an array with a number, or a number value. An empty array gives six none, not the
    // defaults.
    const Case cases[] = {
        {"{}", defaults},
        {R"({"quickActions": "[\"date\",\"sometimes\"]"})",
         {Q::date, Q::none, Q::none, Q::none, Q::none, Q::none}},
        {R"({"quickActions": "[\"comma\",\"comma\",\"left\",\"right\",\"custom2\",\"custom2\",\"tab\",\"undo\"]"})",
         {Q::comma, Q::comma, Q::left, Q::right, Q::custom2, Q::custom2}},
        {R"({"quickActions": "not json"})", defaults},
        {R"({"quickActions": "{\"a\":1}"})", defaults},
        {R"({"quickActions": "[\"date\",3]"})", defaults},
        {R"({"quickActions": "[]"})", {Q::none, Q::none, Q::none, Q::none, Q::none, Q::none}},
        {R"({"quickActions": 7})", defaults},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(storeWith(c.stored)->state().actions, c.actions) << c.stored;
    }

    // A long list loads its first six without trouble.
    QStringList many(10000, QStringLiteral("\"hash\""));
    // Built with the JSON library, so the ten thousand names are stored as one escaped string, the
    // same form the store writes.
    json::Json big = json::Json::object();
    big["quickActions"] = json::toStd("[" + many.join(',') + "]");
    EXPECT_EQ(storeWith(json::dump(big))->state().actions, QList<Q>(6, Q::hash));
}

TEST_F(QuickActionsStoreTest, SlotsAndTextsAreWrittenAndReadBackExactly)
{
    // Slot 6 lies past the six slots, so that update leaves the list alone, as the written array
    // shows.
    auto store = storeWith("{}");
    store->updateAction(0, Q::custom1);
    store->updateAction(5, Q::dash);
    store->updateAction(6, Q::hash);
    // The text has outer spaces, a newline, quotes and non-ASCII characters, to show it is stored
    // and read back without trimming or change.
    store->setCustomText(0, QString::fromUtf8("  Größe: 3 cm\n\"gut\" — 😀  "));
    store->setCustomText(3, "x");
    // An empty text removes the slot's key instead of storing an empty string. Slot 2 never had a
    // key and stays absent.
    store->setCustomText(3, "");
    store->setCustomText(2, "");

    const json::Json file = stored();
    // The whole list is written as one JSON string. Slots 1 to 4 keep their default kinds.
    EXPECT_EQ(file["quickActions"], R"(["custom1","date","time","tab","undo","dash"])");
    EXPECT_EQ(json::toQt(file["quickAction_customText_0"].get<std::string>()),
              QString::fromUtf8("  Größe: 3 cm\n\"gut\" — 😀  "));
    EXPECT_FALSE(file.contains("quickAction_customText_3"));
    EXPECT_FALSE(file.contains("quickAction_customText_2"));
    EXPECT_EQ(store->getCustomText(3), "");
    EXPECT_EQ(store->state().customTexts.keys(), QList<int>{0});

    // A second store over the same file must rebuild an equal state, so the file alone is enough
    // to restore it.
    const auto again = std::make_unique<QuickActionsStore>(PreferenceStore::open(path()));
    EXPECT_EQ(again->state(), store->state());
    EXPECT_EQ(again->getCustomText(0), QString::fromUtf8("  Größe: 3 cm\n\"gut\" — 😀  "));

    // The text belongs to the slot: clearing the slot's kind keeps it.
    again->updateAction(0, Q::none);
    EXPECT_EQ(again->getCustomText(0), QString::fromUtf8("  Größe: 3 cm\n\"gut\" — 😀  "));
}

// Only string values count as custom texts. The number under slot 1 and the empty string under
// slot 2 are dropped, so only slot 4 is left. The slot list is untouched and reads as the
// defaults.
TEST_F(QuickActionsStoreTest, ACustomTextOfAnotherTypeIsNoText)
{
    auto store = storeWith(R"({"quickAction_customText_1": 5, "quickAction_customText_4": "four",
                               "quickAction_customText_2": ""})");
    EXPECT_EQ(store->state().customTexts, (QMap<int, QString>{{4, "four"}}));
    EXPECT_EQ(store->state().actions, QuickActionsState::defaults().actions);
}

TEST_F(QuickActionsStoreTest, AWriteTheDiskRefusesLeavesTheSlotAsStoredAndSaysWhy)
{
    auto store = storeWith(R"({"quickAction_customText_2": "stored"})");
    const QuickActionsState before = store->state();
    QStringList failures;
    QObject context;
    // The callback collects each failure reason, so the test can count one report per refused
    // change.
    store->onWriteFailed(&context, [&](const QString& reason) { failures.append(reason); });
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(QDir().mkpath(path()));

    // Each refused change returns false, reports once and leaves the state as before. This
    // includes slot 2's stored text, which the empty text would have removed.
    EXPECT_FALSE(store->updateAction(2, Q::custom1));
    EXPECT_FALSE(store->setCustomText(2, "new text"));
    EXPECT_FALSE(store->setCustomText(2, ""));
    EXPECT_EQ(store->state(), before);
    EXPECT_EQ(failures.size(), 3);
    // A slot that does not exist is no write and no failure.
    EXPECT_FALSE(store->updateAction(9, Q::dash));
    EXPECT_EQ(failures.size(), 3);
}

} // namespace
