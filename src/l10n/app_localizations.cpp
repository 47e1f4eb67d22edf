// The catalogue's lookup and delegate; the texts and the per-language classes are generated from
// the language files in messages/.
#include "l10n/generated/app_localizations.h"

#include "l10n/generated/app_localizations_de.h"
#include "l10n/generated/app_localizations_en.h"
#include "l10n/generated/app_localizations_ja.h"
#include "l10n/generated/app_localizations_zh.h"
#include "l10n/generated/app_localizations_zh_hant.h"
#include "l10n/localization_scope.h"
#include "utils/async.h"

#include <optional>

namespace qb {

namespace {

bool isSupportedLanguage(const QString& languageCode)
{
    return languageCode == u"de" || languageCode == u"en" || languageCode == u"ja" || languageCode == u"zh";
}

} // namespace

const AppLocalizationsDelegate AppLocalizations::delegate;

const AppLocalizations& AppLocalizations::of()
{
    return LocalizationScope::instance().current();
}

const QList<AppLocale>& AppLocalizations::supportedLocales()
{
    static const QList<AppLocale> locales{
        {QStringLiteral("de"), {}, {}},
        {QStringLiteral("en"), {}, {}},
        {QStringLiteral("ja"), {}, {}},
        {QStringLiteral("zh"), {}, {}},
        {QStringLiteral("zh"), QStringLiteral("Hant"), {}},
    };
    return locales;
}

QString AppLocalizations::text(Key key) const
{
    return ownText(key);
}

bool AppLocalizationsDelegate::isSupported(const AppLocale& locale) const
{
    return isSupportedLanguage(locale.languageCode);
}

QFuture<AppLocalizationsPtr> AppLocalizationsDelegate::load(const AppLocale& locale) const
{
    try {
        return readyFuture(lookupAppLocalizations(locale));
    } catch (...) {
        return failedFuture<AppLocalizationsPtr>(std::current_exception());
    }
}

AppLocalizationsPtr lookupAppLocalizations(const AppLocale& locale)
{
    const QString& language = locale.languageCode;
    if (language == u"zh" && locale.scriptCode == u"Hant")
        return std::make_shared<AppLocalizationsZhHant>();
    if (language == u"de")
        return std::make_shared<AppLocalizationsDe>();
    if (language == u"en")
        return std::make_shared<AppLocalizationsEn>();
    if (language == u"ja")
        return std::make_shared<AppLocalizationsJa>();
    if (language == u"zh")
        return std::make_shared<AppLocalizationsZh>();
    throw Error(QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"") +
                locale.name() +
                QStringLiteral("\". The catalogues were most likely generated without this language."));
}

// NOLINTNEXTLINE(readability-function-cognitive-complexity)
AppLocale resolveLocale(const QStringList& preferredLanguages)
{
    const QList<AppLocale>& supported = AppLocalizations::supportedLocales();
    QList<AppLocale> preferred;
    for (const QString& tag : preferredLanguages) {
        AppLocale locale = AppLocale::fromTag(tag);
        if (!locale.languageCode.isEmpty())
            preferred << locale;
    }

    const auto withScript = [&](const AppLocale& wanted) -> std::optional<AppLocale> {
        for (const AppLocale& candidate : supported) {
            if (candidate.languageCode == wanted.languageCode && candidate.scriptCode == wanted.scriptCode)
                return candidate;
        }
        return std::nullopt;
    };
    // The first supported locale of the language, which for Chinese is the one without a script.
    const auto withLanguage = [&](const AppLocale& wanted) -> std::optional<AppLocale> {
        for (const AppLocale& candidate : supported) {
            if (candidate.languageCode == wanted.languageCode)
                return candidate;
        }
        return std::nullopt;
    };

    std::optional<AppLocale> languageOnly;
    for (qsizetype i = 0; i < preferred.size(); ++i) {
        const AppLocale& wanted = preferred.at(i);
        // The entry's script, or the bare language for an entry that names neither script nor region.
        if (!wanted.scriptCode.isEmpty() || wanted.countryCode.isEmpty()) {
            if (const auto match = withScript(wanted))
                return *match;
        }
        // A language-only match of a more preferred entry wins over anything weaker further down.
        if (languageOnly)
            return *languageOnly;
        if (const auto match = withLanguage(wanted)) {
            languageOnly = match;
            // The next entry of the same language may name its script ("zh-TW" then "zh-Hant"), so
            // it gets its say before the language-only match is taken.
            const bool sameLanguageNext =
                i + 1 < preferred.size() && preferred.at(i + 1).languageCode == wanted.languageCode;
            if (!sameLanguageNext)
                return *languageOnly;
        }
    }
    return languageOnly.value_or(supported.first());
}

} // namespace qb
