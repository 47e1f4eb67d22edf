#pragma once

#include "l10n/generated/app_locale.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace qb {

class AppLocalizations;
class AppLocalizationsDelegate;

// Catalogues are immutable once made, so one is shared by every reader.
using AppLocalizationsPtr = std::shared_ptr<const AppLocalizations>;

// Loads the catalogue of a resolved locale for the localisation scope.
class AppLocalizationsDelegate
{
public:
    // The language alone decides; script and region are not looked at.
    bool isSupported(const AppLocale& locale) const;
    // Already completed: catalogues are compiled in, there is nothing to wait for. An unsupported
    // locale gives a failed future with the lookup's error.
    QFuture<AppLocalizationsPtr> load(const AppLocale& locale) const;
    bool shouldReload(const AppLocalizationsDelegate& /*previous*/) const { return false; }
};

// The screen texts in one language. Plain texts are read by key; messages with arguments are
// operations that take typed arguments and return the finished text.
class AppLocalizations
{
public:
    enum class Key
    {
#define QB_L10N_KEY(name) name,
#include "l10n/generated/app_localizations_keys.inc"
#undef QB_L10N_KEY
    };
    static constexpr int keyCount = 0
#define QB_L10N_KEY(name) +1
#include "l10n/generated/app_localizations_keys.inc"
#undef QB_L10N_KEY
        ;

    virtual ~AppLocalizations() = default;
    AppLocalizations(const AppLocalizations&) = delete;
    AppLocalizations& operator=(const AppLocalizations&) = delete;

    // The canonical name of the catalogue's locale ("de", "zh_Hant"); plural forms follow it.
    const QString& localeName() const
    {
        return m_localeName;
    }

    // The catalogue of the application's localisation scope.
    static const AppLocalizations& of();

    static const AppLocalizationsDelegate delegate;
    // In this order; the first is the fallback when nothing else matches.
    static const QList<AppLocale>& supportedLocales();

    static QString keyName(Key key);

    QString text(Key key) const;

#define QB_L10N_KEY(name)                                                                                    \
    QString name() const                                                                                     \
    {                                                                                                        \
        return text(Key::name);                                                                              \
    }
#include "l10n/generated/app_localizations_keys.inc"
#undef QB_L10N_KEY

    virtual QString multiselectBannerText(int count) const = 0;
    virtual QString clipboardCountLabel(int count) const = 0;
    virtual QString charactersCount(int count) const = 0;
    virtual QString toastButtonsCopied(int count) const = 0;
    virtual QString saveSizeToSlotLabel(int width, int height) const = 0;
    QString menuSizeItem(const QString& name, int width, int height) const;
    virtual QString gradeScoreLabel(int score, int maximum) const = 0;
    virtual QString gradedCountLabel(int graded, int total) const = 0;
    // number counts from 1.
    virtual QString quickActionSlotTitle(int number) const = 0;
    virtual QString updateVersionAvailable(const QString& version) const = 0;
    virtual QString updateUpToDate(const QString& version) const = 0;
    virtual QString updateDownloadFailedWithStatus(int statusCode) const = 0;
    virtual QString versionLabel(const QString& version) const = 0;
    virtual QString backupsRetentionCaption(int count) const = 0;
    virtual QString backupCreateFailed(const QString& error) const = 0;
    virtual QString backupRestoreFailed(const QString& error) const = 0;
    virtual QString panelImportedFrom(const QString& fileName) const = 0;
    virtual QString panelInvalidFile(const QString& fileName) const = 0;
    // modeName is the shown name of simple mode; the text ends with the support address.
    virtual QString helpBodySimple(const QString& modeName) const = 0;

protected:
    explicit AppLocalizations(QString localeName) : m_localeName(std::move(localeName)) {}

    // The language's own text for a key (the help text without its trailing address).
    virtual QString ownText(Key key) const = 0;

    // Counts are written in plain digits without grouping, whatever the language.
    static QString digits(int value)
    {
        return QString::number(value);
    }

private:
    QString m_localeName;
};

// Makes the catalogue for a locale: traditional Chinese for "zh" with the script "Hant", else the
// catalogue of the language whatever its script and region. Throws qb::Error for any other language.
AppLocalizationsPtr lookupAppLocalizations(const AppLocale& locale);

// The supported locale that best matches a list of preferred languages, most preferred first (as
// QLocale::uiLanguages() gives them); the first supported locale, German, when none matches.
AppLocale resolveLocale(const QStringList& preferredLanguages);

} // namespace qb
