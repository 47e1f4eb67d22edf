/*
 * Holds the application's current localisation: a supported locale resolved from a chosen locale
 * or, without a choice, the system's preferred languages, plus that locale's catalogue and Qt's
 * matching translations. Both setters store their input and call resolve(), which signals only a
 * real change.
 */
#include "l10n/localization_scope.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace qb {

LocalizationScope::LocalizationScope(QObject* parent)
    : QObject(parent), m_systemLanguages(QLocale::system().uiLanguages())
{
    m_locale = resolveLocale(m_systemLanguages);
    m_current = lookupAppLocalizations(m_locale);
    loadToolkitTexts();
}

LocalizationScope& LocalizationScope::instance()
{
    static LocalizationScope scope;
    return scope;
}

void LocalizationScope::setLocale(const std::optional<AppLocale>& chosen)
{
    m_chosen = chosen;
    resolve();
}

void LocalizationScope::setSystemLanguages(const QStringList& languages)
{
    m_systemLanguages = languages;
    resolve();
}

void LocalizationScope::resolve()
{
    // While a choice is set, the system list is ignored; clearing it with nullopt returns to the
    // system list.
    const AppLocale locale = resolveLocale(m_chosen ? QStringList{m_chosen->name()} : m_systemLanguages);
    // The catalogue never needs reloading for the same locale, and views need not rebuild.
    if (locale == m_locale)
        return;
    m_locale = locale;
    m_current = lookupAppLocalizations(locale);
    loadToolkitTexts();
    Q_EMIT changed();
}

void LocalizationScope::loadToolkitTexts()
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object, such as a scope made before QApplication, Qt's texts stay
    // unloaded.
    if (app == nullptr)
        return;
    if (m_toolkitTextsInstalled)
        QCoreApplication::removeTranslator(&m_toolkitTexts);
    // Qt names its Chinese translations by region.
    QString qtName = m_locale.languageCode;
    // For example, script Hant loads qtbase_zh_TW; any other Chinese script loads qtbase_zh_CN.
    if (qtName == u"zh")
        qtName = m_locale.scriptCode == u"Hant" ? QStringLiteral("zh_TW") : QStringLiteral("zh_CN");
    // True only when both loading and installing succeed, so a failed load leaves nothing to
    // remove next time.
    m_toolkitTextsInstalled = m_toolkitTexts.load(QStringLiteral("qtbase_") + qtName,
                                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
                              QCoreApplication::installTranslator(&m_toolkitTexts);
}

} // namespace qb
