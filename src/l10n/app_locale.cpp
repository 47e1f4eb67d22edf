/*
 * Converts between locale tags and AppLocale: fromTag strips any encoding and modifier, splits on
 * hyphens and underscores and normalises letter case, while name joins the parts that are set with
 * underscores.
 */
#include "l10n/app_locale.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace qb {

QString AppLocale::name() const
{
    QStringList parts{languageCode};
    if (!scriptCode.isEmpty())
        parts << scriptCode;
    if (!countryCode.isEmpty())
        parts << countryCode;
    return parts.join(QLatin1Char('_'));
}

AppLocale AppLocale::fromTag(const QString& tag)
{
    // POSIX names carry an encoding and a modifier ("de_DE.UTF-8@euro").
    QString bare = tag;
    // Cuts at the first dot, or keeps the whole string when there is none; "de_DE.UTF-8@euro"
    // becomes "de_DE@euro" here and "de_DE" after the next line.
    bare.truncate(bare.indexOf(QLatin1Char('.')) < 0 ? bare.size() : bare.indexOf(QLatin1Char('.')));
    bare.truncate(bare.indexOf(QLatin1Char('@')) < 0 ? bare.size() : bare.indexOf(QLatin1Char('@')));

    static const QRegularExpression separators(QStringLiteral("[-_]"));
    const QStringList parts = bare.split(separators, Qt::SkipEmptyParts);
    AppLocale locale;
    if (parts.isEmpty())
        return locale;
    locale.languageCode = parts.first().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        const bool letters = std::all_of(part.begin(), part.end(), [](QChar c) { return c.isLetter(); });
        const bool digits = std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); });
        // A four-letter part is a script only right after the language, so "zh-Hant-TW" gives
        // zh_Hant_TW, while "en-US-Latn" stops at "Latn" because the region is already set.
        if (i == 1 && part.size() == 4 && letters) {
            locale.scriptCode = part.left(1).toUpper() + part.mid(1).toLower();
        } else if (locale.countryCode.isEmpty() &&
                   ((part.size() == 2 && letters) || (part.size() == 3 && digits))) {
            locale.countryCode = part.toUpper();
        } else {
            // A variant or an extension: nothing after it names a region or a script.
            break;
        }
    }
    return locale;
}

} // namespace qb
