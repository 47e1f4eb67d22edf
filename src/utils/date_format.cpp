#include "utils/date_format.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <QSet>

#include <memory>

namespace qb::dates {

namespace {

const icu::Locale& usEnglish()
{
    static const icu::Locale locale("en", "US");
    return locale;
}

icu::UnicodeString toIcu(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString plainSpaces(QString text)
{
    text.replace(QChar(0x202F), QLatin1Char(' '));
    return text;
}

QString formatWithPattern(const QDateTime& when, const icu::UnicodeString& pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(pattern, usEnglish(), status);
    if (U_FAILURE(status)) {
        return {};
    }
    // The formatter works in the local time zone, like the clock it is given.
    icu::UnicodeString out;
    formatter.format(static_cast<UDate>(when.toMSecsSinceEpoch()), out);
    return plainSpaces(fromIcu(out));
}

} // namespace

bool isSkeletonName(const QString& pattern)
{
    // The named skeletons a date formatter of this kind accepts in place of a pattern.
    static const QSet<QString> names = {
        "d",     "E",     "EEEE",   "LLL",       "LLLL",   "M",          "Md",   "MEd",   "MMM", "MMMd",
        "MMMEd", "MMMM",  "MMMMd",  "MMMMEEEEd", "QQQ",    "QQQQ",       "y",    "yM",    "yMd", "yMEd",
        "yMMM",  "yMMMd", "yMMMEd", "yMMMM",     "yMMMMd", "yMMMMEEEEd", "yQQQ", "yQQQQ", "H",   "Hm",
        "Hms",   "j",     "jm",     "jms",       "jmv",    "jmz",        "jz",   "m",     "ms",  "s",
    };
    return names.contains(pattern);
}

QString formatSkeleton(const QDateTime& when, const QString& skeleton)
{
    UErrorCode status = U_ZERO_ERROR;
    static std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(usEnglish(), status));
    if (!generator) {
        return {};
    }
    status = U_ZERO_ERROR;
    const icu::UnicodeString pattern = generator->getBestPattern(toIcu(skeleton), status);
    if (U_FAILURE(status)) {
        return {};
    }
    return formatWithPattern(when, pattern);
}

QString format(const QDateTime& when, const QString& pattern)
{
    if (pattern.isEmpty()) {
        return {};
    }
    if (isSkeletonName(pattern)) {
        return formatSkeleton(when, pattern);
    }
    return formatWithPattern(when, toIcu(pattern));
}

} // namespace qb::dates
