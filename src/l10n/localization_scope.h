#pragma once

#include "l10n/generated/app_localizations.h"

#include <QObject>
#include <QStringList>
#include <QTranslator>

#include <optional>

namespace qb {

// The application's one localisation scope: holds the catalogue of the current language and
// tells the views when it changes, so that they rebuild their texts.
class LocalizationScope : public QObject
{
    Q_OBJECT

public:
    explicit LocalizationScope(QObject* parent = nullptr);

    // The scope that AppLocalizations::of() reads.
    static LocalizationScope& instance();

    const AppLocalizations& current() const { return *m_current; }
    AppLocalizationsPtr currentShared() const { return m_current; }
    // The supported locale in use.
    const AppLocale& locale() const { return m_locale; }

    // The chosen language, or none to follow the system's preferred languages. A choice is matched
    // against the supported locales too, so an unknown code falls back instead of failing.
    void setLocale(const std::optional<AppLocale>& chosen);
    // The system's preferred languages, most preferred first; QLocale::system().uiLanguages() unless set.
    void setSystemLanguages(const QStringList& languages);

Q_SIGNALS:
    // The catalogue was replaced; it is only replaced when the resolved locale changes.
    void changed();

private:
    void resolve();
    void loadToolkitTexts();

    std::optional<AppLocale> m_chosen;
    QStringList m_systemLanguages;
    AppLocale m_locale;
    AppLocalizationsPtr m_current;
    // Qt's own labels (standard dialog buttons, edit menus) in the same language.
    QTranslator m_toolkitTexts;
    bool m_toolkitTextsInstalled = false;
};

} // namespace qb
