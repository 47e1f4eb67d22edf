/*
 * Checks the application's message catalogues for German, English, Japanese, and simplified and
 * traditional Chinese. The translators' JSON files are compared with the built catalogue for keys,
 * key order and placeholders. Each catalogue's texts are checked for presence, translation, plural
 * forms and arguments. Locale lookup, tag parsing, system-language resolution and the
 * LocalizationScope holding the current catalogue are checked for the catalogue they choose and
 * the change signals they send. German is chosen wherever no supported language is found.
 */
#include "l10n/generated/app_localizations.h"
#include "l10n/localization_scope.h"
#include "utils/async.h"
#include "utils/site_links.h"

#include "support/async_wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <regex>
#include <set>

using qb::AppLocale;
using qb::AppLocalizations;
using qb::AppLocalizationsPtr;
using L = AppLocalizations;

namespace {

// Builds an AppLocale from language, script and country; the empty defaults leave script and
// country empty, so locale("de") names only the language.
AppLocale locale(const char* language, const char* script = "", const char* country = "")
{
    return {QString::fromUtf8(language), QString::fromUtf8(script), QString::fromUtf8(country)};
}

// All five catalogues, in the order of the supported locales.
std::vector<AppLocalizationsPtr> allCatalogues()
{
    std::vector<AppLocalizationsPtr> catalogues;
    for (const AppLocale& supported : AppLocalizations::supportedLocales())
        catalogues.push_back(qb::lookupAppLocalizations(supported));
    return catalogues;
}

// Looks a catalogue up by tag, so "zh_Hant" goes through AppLocale::fromTag and gives the
// traditional catalogue.
AppLocalizationsPtr catalogue(const char* name)
{
    return qb::lookupAppLocalizations(AppLocale::fromTag(QString::fromUtf8(name)));
}

std::string str(const QString& text)
{
    return text.toStdString();
}

// The placeholders of a text: the names in "{name}" and "{name, plural, ...}"; the text of a
// plural form ("=1{Button copied}") names none.
std::set<std::string> placeholders(const std::string& text)
{
    // Matches an identifier right after "{" when the next non-space character is "}" or ",";
    // "{count, plural, ...}" yields count, while "{Button copied}" fails because a space and a
    // further word follow the name.
    static const std::regex name(R"(\{([A-Za-z_][A-Za-z0-9_]*)\s*[},])");
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

// A translator's file: one object of key -> text, with "@"-entries that describe the keys.
nlohmann::ordered_json languageFile(const QString& localeName)
{
    // The folder comes from the QB_L10N_MESSAGES_DIR string macro, joined with the locale name and
    // ".json".
    QFile file(QStringLiteral(QB_L10N_MESSAGES_DIR "/") + localeName + QStringLiteral(".json"));
    // A missing file adds a failure but returns an empty object, so the caller's checks still run
    // and report the missing keys.
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << str(file.fileName());
        return nlohmann::ordered_json::object();
    }
    // Reading into ordered_json keeps the file's key order, which the key order comparison relies
    // on.
    return nlohmann::ordered_json::parse(file.readAll().toStdString());
}

std::vector<std::string> textKeys(const nlohmann::ordered_json& file)
{
    std::vector<std::string> keys;
    for (auto it = file.begin(); it != file.end(); ++it) {
        // rfind from position 0 only tests whether the key starts with "@", which drops both the
        // "@key" descriptions and "@@locale".
        if (it.key().rfind('@', 0) != 0)
            keys.push_back(it.key());
    }
    return keys;
}

} // namespace

TEST(Localization, EveryLanguageFileHasEveryKeyWithTheSamePlaceholders)
{
    const nlohmann::ordered_json english = languageFile(QStringLiteral("en"));
    const std::vector<std::string> keys = textKeys(english);
    // The files are the catalogue that was built: its plain keys and the 20 messages with arguments.
    EXPECT_EQ(keys.size(), static_cast<size_t>(AppLocalizations::keyCount) + 20);
    // Every value of the Key enum from 0 to keyCount - 1 must appear in the English file under its
    // keyName.
    for (int i = 0; i < AppLocalizations::keyCount; ++i) {
        const std::string key = str(AppLocalizations::keyName(static_cast<L::Key>(i)));
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
    }
    // English declares every placeholder it writes, and nothing else.
    for (const std::string& key : keys) {
        std::set<std::string> declared;
        const std::string meta = "@" + key;
        // A key with no "@" entry, or one without placeholders, declares none, so its English text
        // must use none.
        if (english.contains(meta) && english[meta].contains("placeholders")) {
            for (auto it = english[meta]["placeholders"].begin(); it != english[meta]["placeholders"].end();
                 ++it)
                declared.insert(it.key());
        }
        EXPECT_EQ(placeholders(english[key].get<std::string>()), declared) << key;
    }

    for (const AppLocale& supported : AppLocalizations::supportedLocales()) {
        SCOPED_TRACE(str(supported.name()));
        const nlohmann::ordered_json file = languageFile(supported.name());
        // "@@locale" must name the file's own locale, so a file saved under the wrong locale name
        // fails here.
        EXPECT_EQ(file.value("@@locale", std::string()), str(supported.name()));
        // Every key, the traditional Chinese file included, in the order of the English file.
        EXPECT_EQ(textKeys(file), keys);
        for (const std::string& key : keys) {
            // Keys that are missing or not strings are skipped, since get<std::string> would throw
            // on them; the key list comparison above already reports a missing key.
            if (!file.contains(key) || !file[key].is_string())
                continue;
            // Each translation must use exactly the placeholder names of the English text, no more
            // and no fewer.
            EXPECT_EQ(placeholders(file[key].get<std::string>()),
                      placeholders(english[key].get<std::string>()))
                << key;
        }
    }
}

TEST(Localization, EveryKeyHasATextInEveryCatalogue)
{
    for (const AppLocalizationsPtr& c : allCatalogues()) {
        for (int i = 0; i < AppLocalizations::keyCount; ++i) {
            const auto key = static_cast<L::Key>(i);
            const QString text = c->text(key);
            // A text of whitespace only counts as empty, and no text may hold U+FFFD, the
            // replacement character.
            EXPECT_FALSE(text.trimmed().isEmpty()) << str(c->localeName()) << " " << str(L::keyName(key));
            EXPECT_FALSE(text.contains(QChar::ReplacementCharacter)) << str(L::keyName(key));
        }
    }
}

TEST(Localization, TranslationsAreWrittenNotCopied)
{
    // A catalogue that answers mostly in English has lost its table; a few words are the same
    // in German ("Panel", "Text", "Auto").
    const AppLocalizationsPtr en = catalogue("en");
    for (const char* name : {"de", "ja", "zh", "zh_Hant"}) {
        const AppLocalizationsPtr c = catalogue(name);
        int sameAsEnglish = 0;
        for (int i = 0; i < AppLocalizations::keyCount; ++i) {
            const auto key = static_cast<L::Key>(i);
            // Counts the keys whose text equals the English one; fewer than 40 passes.
            sameAsEnglish += c->text(key) == en->text(key) ? 1 : 0;
        }
        EXPECT_LT(sameAsEnglish, 40) << name;
    }
}

TEST(Localization, HelpTextsEndWithTheSupportAddress)
{
    for (const AppLocalizationsPtr& c : allCatalogues()) {
        // Both help texts end with the support page, and helpBodySimple must also place whatever
        // label it is given, checked with a made-up one.
        EXPECT_TRUE(c->helpBodyFull().endsWith(qb::site::supportPage())) << str(c->localeName());
        EXPECT_TRUE(c->helpBodySimple(c->simpleModeLabel()).endsWith(qb::site::supportPage()));
        EXPECT_TRUE(c->helpBodySimple(QStringLiteral("«Mode»")).contains(QStringLiteral("«Mode»")));
    }
}

TEST(Localization, SharedTextsAreTheSameEverywhere)
{
    const std::vector<AppLocalizationsPtr> catalogues = allCatalogues();
    const AppLocalizationsPtr en = catalogue("en");
    for (const AppLocalizationsPtr& c : catalogues) {
        SCOPED_TRACE(str(c->localeName()));
        // The language names, written in their own scripts, and the side abbreviations read the
        // same in every catalogue.
        EXPECT_EQ(str(c->languageEnglish()), "English");
        EXPECT_EQ(str(c->languageGerman()), "Deutsch");
        EXPECT_EQ(str(c->languageJapanese()), "日本語");
        EXPECT_EQ(str(c->languageSimplifiedChinese()), "简体中文");
        EXPECT_EQ(str(c->languageTraditionalChinese()), "繁體中文");
        EXPECT_EQ(str(c->qaLabelTime24h()), "24h");
        EXPECT_EQ(str(c->sideLeftAbbrev()), "L");
        EXPECT_EQ(str(c->sideRightAbbrev()), "R");
        // menuSizeItem always writes the label, a space and the two sizes in parentheses, joined
        // by " × ".
        EXPECT_EQ(str(c->menuSizeItem(c->sizeSmall(), 40, 20)), str(c->sizeSmall()) + " (40 × 20)");
        EXPECT_EQ(str(c->menuSizeItem(QStringLiteral("X"), 1234, 0)), "X (1234 × 0)");
    }
}

TEST(Localization, TraditionalChineseShowsNoSimplifiedCharacters)
{
    // The simplified forms that the simplified catalogue uses.
    const QString simplified = QStringLiteral("丢两个临为义于仅从们会体侧关内减击则刚创删别务动参双发变号后启"
                                              "咨图圆坏块处备复夹审宽对导将尝属帮并库开强当态"
                                              "总悬护拨择损换据数无时显权杠条来标栏检欢没洁浏滚点状现称笔筛签"
                                              "简类红级线络统继续绿缀编网艳节蓝装观规视览计认"
                                              "记设访评试询该语误说请读调败贴资载较辑输过这进远连适选钮链销锁"
                                              "错键长闭问间阅阈随隐页顶项预频题颜饱鲜");
    const AppLocalizationsPtr hant = catalogue("zh_Hant");
    const AppLocalizationsPtr hans = catalogue("zh");
    // Reports each character of the text that is found in the simplified list, naming the key or
    // message in what.
    const auto check = [&](const QString& text, const std::string& what) {
        for (const QChar c : text) {
            // The name of the simplified language is the same in every catalogue.
            if (text == hant->languageSimplifiedChinese())
                return;
            EXPECT_FALSE(simplified.contains(c)) << what << ": " << str(QString(c)) << " in " << str(text);
        }
    };
    int own = 0;
    for (int i = 0; i < AppLocalizations::keyCount; ++i) {
        const auto key = static_cast<L::Key>(i);
        check(hant->text(key), str(L::keyName(key)));
        // Counts the keys whose traditional text differs from the simplified one.
        own += hant->text(key) != hans->text(key) ? 1 : 0;
    }
    // Its own texts are most of them; the rest read the same in both scripts.
    EXPECT_GT(own, 250);
    // The counts 0, 1 and 2 reach each plural form of the counted messages.
    for (int n : {0, 1, 2}) {
        check(hant->multiselectBannerText(n), "multiselectBannerText");
        check(hant->clipboardCountLabel(n), "clipboardCountLabel");
        check(hant->charactersCount(n), "charactersCount");
        check(hant->toastButtonsCopied(n), "toastButtonsCopied");
    }
    // The messages with arguments are checked as written out with their values, not only as
    // patterns.
    check(hant->saveSizeToSlotLabel(60, 20), "saveSizeToSlotLabel");
    check(hant->gradeScoreLabel(3, 9), "gradeScoreLabel");
    check(hant->gradedCountLabel(3, 9), "gradedCountLabel");
    check(hant->quickActionSlotTitle(2), "quickActionSlotTitle");
    check(hant->updateVersionAvailable(QStringLiteral("1.5.0")), "updateVersionAvailable");
    check(hant->updateUpToDate(QStringLiteral("1.4.3")), "updateUpToDate");
    check(hant->updateDownloadFailedWithStatus(404), "updateDownloadFailedWithStatus");
    check(hant->versionLabel(QStringLiteral("1.4.3")), "versionLabel");
    check(hant->backupsRetentionCaption(10), "backupsRetentionCaption");
    check(hant->backupCreateFailed(QStringLiteral("x")), "backupCreateFailed");
    check(hant->backupRestoreFailed(QStringLiteral("x")), "backupRestoreFailed");
    check(hant->panelImportedFrom(QStringLiteral("a.pnx")), "panelImportedFrom");
    check(hant->panelInvalidFile(QStringLiteral("a.txt")), "panelInvalidFile");
    check(hant->helpBodySimple(hant->simpleModeLabel()), "helpBodySimple");
}

TEST(Localization, TraditionalChineseFallsBackToSimplified)
{
    const AppLocalizationsPtr hant = catalogue("zh_Hant");
    const AppLocalizationsPtr hans = catalogue("zh");
    // "取消" is written alike in both scripts, so the traditional catalogue keeps the simplified text.
    EXPECT_EQ(str(hant->actionCancel()), str(hans->actionCancel()));
    EXPECT_EQ(str(hant->quickActionSlotTitle(3)), str(hans->quickActionSlotTitle(3)));
    // Close and the plural clipboard label differ, so the traditional catalogue does carry its own
    // texts.
    EXPECT_NE(str(hant->actionClose()), str(hans->actionClose()));
    EXPECT_NE(str(hant->clipboardCountLabel(2)), str(hans->clipboardCountLabel(2)));
    EXPECT_EQ(str(hant->localeName()), "zh_Hant");
}

TEST(Localization, EnglishMessagesWithArguments)
{
    const AppLocalizationsPtr en = catalogue("en");
    struct Case
    {
        QString text;
        const char* expected;
    };
    // The count 0 takes the plural form in English, and toastButtonsCopied(1) has its own wording
    // with no number.
    const Case cases[] = {
        {en->multiselectBannerText(0),
         "0 buttons selected — label, output and action editing unavailable. Use "
         "colour and size controls below."},
        {en->multiselectBannerText(1),
         "1 button selected — label, output and action editing unavailable. Use "
         "colour and size controls below."},
        {en->multiselectBannerText(2),
         "2 buttons selected — label, output and action editing unavailable. Use "
         "colour and size controls below."},
        {en->clipboardCountLabel(0), "Clipboard: 0 buttons"},
        {en->clipboardCountLabel(1), "Clipboard: 1 button"},
        {en->clipboardCountLabel(2), "Clipboard: 2 buttons"},
        {en->charactersCount(0), "0 characters"},
        {en->charactersCount(1), "1 character"},
        {en->charactersCount(2), "2 characters"},
        {en->toastButtonsCopied(0), "0 buttons copied. Right-click on any panel to paste them."},
        {en->toastButtonsCopied(1), "Button copied. Right-click on any panel to paste it."},
        {en->toastButtonsCopied(2), "2 buttons copied. Right-click on any panel to paste them."},
        {en->saveSizeToSlotLabel(60, 20), "Save 60×20 to:"},
        {en->menuSizeItem(QStringLiteral("Medium"), 60, 20), "Medium (60 × 20)"},
        {en->gradeScoreLabel(7, 30), "Grade Score: 7 / 30"},
        {en->gradedCountLabel(4, 12), "Graded: 4 / 12"},
        {en->quickActionSlotTitle(1), "Quick Action 1"},
        {en->updateVersionAvailable(QStringLiteral("1.5.0")), "Version 1.5.0 is available!"},
        {en->updateUpToDate(QStringLiteral("1.4.3")), "You're up to date! (v1.4.3)"},
        {en->updateDownloadFailedWithStatus(404), "Download failed (status 404)"},
        {en->versionLabel(QStringLiteral("1.4.3")), "Version 1.4.3"},
        {en->backupsRetentionCaption(10),
         "Keeps your 10 most recent automatic backups, plus one per day for 30 "
         "days and one per month for a year. Manual backups are never deleted."},
        {en->backupCreateFailed(QStringLiteral("Disk full")), "Failed to create backup: Disk full"},
        {en->backupRestoreFailed(QStringLiteral("Disk full")), "Failed to restore backup: Disk full"},
        {en->panelImportedFrom(QStringLiteral("Pain.pnx")), "✓ Imported panel from Pain.pnx"},
        {en->panelInvalidFile(QStringLiteral("notes.txt")),
         "✗ Invalid file: notes.txt. Use .pnx, .ipnx, or .json files."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(c.text), c.expected);

    // The given label is placed in the sentence about turning the mode off, and the text ends with
    // the support page.
    EXPECT_EQ(
        str(en->helpBodySimple(QStringLiteral("Tavorin Mode"))),
        "Welcome to Quillbeam!\n\nUsing Quillbeam:\n1. Click in your notes where you want the text to go\n2. "
        "Click a button in Quillbeam to type its text there\n3. Use the tabs at the top to switch between "
        "panels\n\nTo show all features, turn off Tavorin Mode in Settings.\n\nFor more help, visit " +
            str(qb::site::supportPage()));
}

// Each message of every catalogue with distinctive arguments: the arguments must appear as given.
TEST(Localization, EveryMessageCarriesItsArguments)
{
    // The arguments hold "%1", "%2" and quotation marks, so if the formatting changes any of them,
    // a part goes missing and the test fails.
    const QString file = QStringLiteral("Knee %1 exam.pnx");
    const QString error = QStringLiteral("%2 \"disk\" full");
    for (const AppLocalizationsPtr& c : allCatalogues()) {
        SCOPED_TRACE(str(c->localeName()));
        struct Case
        {
            QString text;
            QStringList parts;
        };
        const Case cases[] = {
            {c->multiselectBannerText(12345), {QStringLiteral("12345")}},
            {c->clipboardCountLabel(12345), {QStringLiteral("12345")}},
            {c->charactersCount(12345), {QStringLiteral("12345")}},
            {c->toastButtonsCopied(12345), {QStringLiteral("12345")}},
            {c->saveSizeToSlotLabel(1234, 5678), {QStringLiteral("1234×5678")}},
            {c->menuSizeItem(file, 40, 20), {file + QStringLiteral(" (40 × 20)")}},
            {c->gradeScoreLabel(17, 29), {QStringLiteral("17 / 29")}},
            {c->gradedCountLabel(3, 11), {QStringLiteral("3 / 11")}},
            {c->quickActionSlotTitle(3), {QStringLiteral("3")}},
            {c->updateVersionAvailable(QStringLiteral("2.0.1-beta")), {QStringLiteral("2.0.1-beta")}},
            {c->updateUpToDate(QStringLiteral("1.4.3")), {QStringLiteral("(v1.4.3)")}},
            {c->updateDownloadFailedWithStatus(503), {QStringLiteral("503")}},
            {c->versionLabel(QStringLiteral("1.4.3")), {QStringLiteral("1.4.3")}},
            {c->backupsRetentionCaption(10000), {QStringLiteral("10000"), QStringLiteral("30")}},
            {c->backupCreateFailed(error), {error}},
            {c->backupRestoreFailed(error), {error}},
            {c->panelImportedFrom(file), {file, QStringLiteral("✓")}},
            {c->panelInvalidFile(file), {file, QStringLiteral("✗"), QStringLiteral(".ipnx")}},
            {c->helpBodySimple(file), {file, QStringLiteral("Quillbeam")}},
        };
        for (const Case& m : cases) {
            for (const QString& part : m.parts)
                EXPECT_TRUE(m.text.contains(part)) << str(m.text) << " lacks " << str(part);
            // Nothing left over from a pattern.
            EXPECT_FALSE(m.text.contains(QStringLiteral("{"))) << str(m.text);
        }
    }
}

TEST(Localization, PluralForms)
{
    // Replaces every from character with to, so "0 buttons" becomes "2 buttons" for the
    // comparison.
    const auto swapped = [](QString text, char from, char to) {
        return text.replace(QLatin1Char(from), QLatin1Char(to));
    };
    struct Case
    {
        const char* locale;
        bool hasSingular;
    };
    for (const Case& c :
         {Case{"de", true}, Case{"en", true}, Case{"ja", false}, Case{"zh", false}, Case{"zh_Hant", false}}) {
        SCOPED_TRACE(c.locale);
        const AppLocalizationsPtr l = catalogue(c.locale);
        // Pointers to member functions, each called on the catalogue with 0, 1 and 2.
        for (const auto message : {&L::multiselectBannerText, &L::clipboardCountLabel, &L::charactersCount}) {
            const QString zero = (l.get()->*message)(0);
            const QString one = (l.get()->*message)(1);
            const QString two = (l.get()->*message)(2);
            // 0 takes the plural form.
            EXPECT_EQ(str(swapped(zero, '0', '2')), str(two));
            // German "Zeichen" is the same word for one and for many.
            const bool singularDiffers =
                c.hasSingular && !(message == &L::charactersCount && l->localeName() == u"de");
            // Where a language has a singular, changing 1 to 2 must not give the plural text; in
            // Japanese and Chinese it must give exactly that text.
            EXPECT_EQ(swapped(one, '1', '2') != two, singularDiffers) << str(one);
        }
        // Every language has a singular copy message, and it carries no number.
        EXPECT_FALSE(l->toastButtonsCopied(1).contains(QLatin1Char('1'))) << str(l->toastButtonsCopied(1));
        // 0 takes the plural copy message, like 2.
        EXPECT_EQ(str(swapped(l->toastButtonsCopied(0), '0', '2')), str(l->toastButtonsCopied(2)));
        EXPECT_TRUE(l->toastButtonsCopied(2).contains(QLatin1Char('2')));
    }
    EXPECT_EQ(str(catalogue("de")->clipboardCountLabel(1)), "Zwischenablage: 1 Schaltfläche");
    EXPECT_EQ(str(catalogue("de")->clipboardCountLabel(0)), "Zwischenablage: 0 Schaltflächen");
    EXPECT_EQ(str(catalogue("ja")->clipboardCountLabel(1)), "クリップボード: 1 個のボタン");
    // A negative count also takes the plural form.
    EXPECT_EQ(str(catalogue("en")->charactersCount(-1)), "-1 characters");
}

TEST(Localization, LookupByLanguageScriptAndRegion)
{
    struct Case
    {
        AppLocale locale;
        const char* localeName;
        const char* cancel;
    };
    const Case cases[] = {
        {locale("de"), "de", "Abbrechen"},
        {locale("de", "", "AT"), "de", "Abbrechen"},
        {locale("en"), "en", "Cancel"},
        {locale("en", "Latn", "GB"), "en", "Cancel"},
        {locale("ja", "", "JP"), "ja", "キャンセル"},
        {locale("zh"), "zh", "取消"},
        {locale("zh", "Hans", "CN"), "zh", "取消"},
        // A region alone never picks the traditional catalogue.
        {locale("zh", "", "TW"), "zh", "取消"},
        {locale("zh", "", "HK"), "zh", "取消"},
        {locale("zh", "Hant"), "zh_Hant", "取消"},
        {locale("zh", "Hant", "TW"), "zh_Hant", "取消"},
    };
    // Each locale must give the named catalogue and its word for Cancel; "取消" is the same in both
    // Chinese catalogues, so only localeName tells them apart there.
    for (const Case& c : cases) {
        const AppLocalizationsPtr l = qb::lookupAppLocalizations(c.locale);
        EXPECT_EQ(str(l->localeName()), c.localeName) << str(c.locale.name());
        EXPECT_EQ(str(l->actionCancel()), c.cancel) << str(c.locale.name());
    }
    // zh with region TW gets the simplified catalogue, shown by its simplified Close, while the
    // Hant script gets the traditional one.
    EXPECT_EQ(str(qb::lookupAppLocalizations(locale("zh", "", "TW"))->actionClose()), "关闭");
    EXPECT_EQ(str(qb::lookupAppLocalizations(locale("zh", "Hant"))->actionClose()), "關閉");
}

TEST(Localization, LookupOfUnsupportedLanguageFails)
{
    for (const auto& [unsupported, name] :
         {std::pair{locale("fr"), "fr"}, std::pair{locale("fr", "Latn", "CA"), "fr_Latn_CA"},
          std::pair{locale("pt", "", "BR"), "pt_BR"}}) {
        try {
            qb::lookupAppLocalizations(unsupported);
            ADD_FAILURE() << "no error for " << name;
        } catch (const qb::Error& e) {
            // The message starts with this fixed part quoting the locale name, and more than ten
            // further characters must follow it.
            const std::string expected =
                std::string("AppLocalizations.delegate failed to load unsupported locale \"") + name + "\". ";
            EXPECT_EQ(str(e.message()).substr(0, expected.size()), expected);
            EXPECT_GT(e.message().size(), static_cast<qsizetype>(expected.size()) + 10);
        }
    }
}

TEST(Localization, DelegateAndSupportedLocales)
{
    const qb::AppLocalizationsDelegate& delegate = AppLocalizations::delegate;
    // Support goes by language: en with region US and zh with the Latn script are accepted, while
    // an empty language is not.
    for (const AppLocale& supported : {locale("de"), locale("en", "", "US"), locale("ja"),
                                       locale("zh", "Hant", "TW"), locale("zh", "Latn")})
        EXPECT_TRUE(delegate.isSupported(supported)) << str(supported.name());
    for (const AppLocale& unsupported : {locale("fr"), locale("ko", "", "KR"), locale("")})
        EXPECT_FALSE(delegate.isSupported(unsupported)) << str(unsupported.name());
    // A delegate compared with itself never asks for a reload.
    EXPECT_FALSE(delegate.shouldReload(delegate));

    // load returns a future that has already finished; a failed load finishes too, and result()
    // rethrows its qb::Error.
    QFuture<AppLocalizationsPtr> loaded = delegate.load(locale("zh", "Hant"));
    EXPECT_TRUE(loaded.isFinished());
    EXPECT_EQ(str(loaded.result()->localeName()), "zh_Hant");

    QFuture<AppLocalizationsPtr> failed = delegate.load(locale("fr"));
    EXPECT_TRUE(failed.isFinished());
    EXPECT_THROW(failed.result(), qb::Error);

    QStringList names;
    for (const AppLocale& supported : AppLocalizations::supportedLocales())
        names << supported.name();
    // supportedLocales lists the five catalogues in this order, which allCatalogues follows.
    EXPECT_EQ(str(names.join(QLatin1Char(' '))), "de en ja zh zh_Hant");
}

TEST(Localization, LocaleTags)
{
    struct Case
    {
        const char* tag;
        const char* name;
    };
    // Tags may use "-" or "_". Parsing drops an encoding after "." and a modifier after "@". It
    // lowercases the language, capitalises the script and uppercases the region. A numeric region
    // such as 419 is kept and a trailing variant such as posix is dropped. The empty tag gives the
    // empty name.
    const Case cases[] = {
        {"de", "de"},
        {"de-DE", "de_DE"},
        {"de_DE.UTF-8", "de_DE"},
        {"de_DE@euro", "de_DE"},
        {"zh-Hant-TW", "zh_Hant_TW"},
        {"zh_hant", "zh_Hant"},
        {"ZH-tw", "zh_TW"},
        {"es-419", "es_419"},
        {"en-US-posix", "en_US"},
        {"sr-Latn", "sr_Latn"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(AppLocale::fromTag(QString::fromUtf8(c.tag)).name()), c.name) << c.tag;
}

TEST(Localization, SystemLanguagesAgainstSupportedLocales)
{
    struct Case
    {
        QStringList preferred;
        const char* resolved;
    };
    // With no supported language in the list (an empty list, French only, or "C") German is
    // chosen; otherwise the first entry with a supported language decides, so "en-GB" before "de"
    // gives en.
    const Case cases[] = {
        {{}, "de"},
        {{"fr-FR"}, "de"},
        {{"fr-FR", "fr"}, "de"},
        {{"en-US", "en"}, "en"},
        {{"en-GB", "de"}, "en"},
        {{"fr", "ja-JP"}, "ja"},
        {{"de-AT", "zh-Hant"}, "de"},
        {{"zh-Hant-TW", "zh-TW"}, "zh_Hant"},
        {{"zh-Hans-CN", "zh-CN"}, "zh"},
        {{"zh-TW"}, "zh"},
        // As Qt lists a Taiwanese or Austrian system.
        {{"zh-TW", "zh-Hant-TW"}, "zh_Hant"},
        {{"de-Latn-AT", "de-AT"}, "de"},
        {{"ja-Jpan-JP", "ja-JP", "ja"}, "ja"},
        // A later entry of the same language may still name the script.
        {{"zh-TW", "zh-Hant"}, "zh_Hant"},
        {{"zh", "zh-Hant"}, "zh"},
        {{"C"}, "de"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(qb::resolveLocale(c.preferred).name()), c.resolved) << str(c.preferred.join(u','));
}

TEST(Localization, ScopeChangesOnlyWithTheLocale)
{
    qb::LocalizationScope scope;
    int changes = 0;
    // Counts every emission of changed.
    QObject::connect(&scope, &qb::LocalizationScope::changed, [&changes] { ++changes; });
    // French is not offered, so the system languages resolve to German.
    scope.setSystemLanguages({QStringLiteral("fr-FR")});
    EXPECT_EQ(str(scope.current().localeName()), "de");
    EXPECT_EQ(str(scope.current().settingsLanguageLabel()), "Sprache");
    const int afterSystem = changes;

    scope.setLocale(AppLocale::fromTag(QStringLiteral("zh_Hant")));
    EXPECT_EQ(str(scope.current().localeName()), "zh_Hant");
    EXPECT_EQ(changes, afterSystem + 1);

    // The same language again: no new catalogue, no rebuild.
    const AppLocalizationsPtr before = scope.currentShared();
    scope.setLocale(AppLocale::fromTag(QStringLiteral("zh-Hant")));
    // zh-Hant and zh_Hant are the same locale, so the shared catalogue pointer is unchanged.
    EXPECT_EQ(scope.currentShared(), before);
    EXPECT_EQ(changes, afterSystem + 1);

    // A stored code that is not offered falls back to German instead of failing.
    scope.setLocale(AppLocale::fromTag(QStringLiteral("fr")));
    EXPECT_EQ(str(scope.current().localeName()), "de");

    scope.setLocale(locale("ja"));
    // Clearing the chosen locale falls back to the system languages, still fr-FR and so German.
    scope.setLocale(std::nullopt);
    EXPECT_EQ(str(scope.current().localeName()), "de");
    scope.setSystemLanguages({QStringLiteral("en-US")});
    EXPECT_EQ(str(scope.current().localeName()), "en");
    // After zh_Hant come four more changes (fr to German, ja, clearing back to German, en-US to
    // English), so 1 + 4 = 5 in all.
    EXPECT_EQ(changes, afterSystem + 5);
}

TEST(Localization, OfReadsTheApplicationScope)
{
    // instance() is the application-wide scope, and of() returns the very catalogue it holds, the
    // same object by address.
    qb::LocalizationScope& scope = qb::LocalizationScope::instance();
    scope.setLocale(locale("ja"));
    EXPECT_EQ(str(AppLocalizations::of().localeName()), "ja");
    EXPECT_EQ(&AppLocalizations::of(), &scope.current());
    // The shared scope is left on English when the test ends.
    scope.setLocale(locale("en"));
    EXPECT_EQ(str(AppLocalizations::of().actionCancel()), "Cancel");
}

TEST(Localization, ToolkitLabelsFollowTheLanguage)
{
    // Skipped when Qt's German qtbase translation is not installed, since the toolkit's label
    // would then stay English either way.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm")))
        GTEST_SKIP() << "Qt's translations are not installed";
    {
        qb::LocalizationScope scope;
        scope.setLocale(locale("de"));
        // A scope set to German makes the toolkit's "Cancel" read "Abbrechen" through
        // QCoreApplication::translate; English brings back the untranslated text.
        EXPECT_EQ(str(QCoreApplication::translate("QPlatformTheme", "Cancel")), "Abbrechen");
        scope.setLocale(locale("en"));
        EXPECT_EQ(str(QCoreApplication::translate("QPlatformTheme", "Cancel")), "Cancel");
        // Left on German, so the check after the block shows that destroying the scope removes the
        // translation.
        scope.setLocale(locale("de"));
    }
    // A scope that goes away takes its translation with it.
    EXPECT_EQ(str(QCoreApplication::translate("QPlatformTheme", "Cancel")), "Cancel");
}
