#include "utils/date_format.h"

#include <unicode/dtfmtsym.h>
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

// The date library's US-English patterns put a narrow no-break space before AM/PM; typed dates
// are plain text, so it becomes a space there. A user's own pattern is left as written.
icu::UnicodeString plainSpaces(icu::UnicodeString pattern)
{
    return pattern.findAndReplace(icu::UnicodeString(static_cast<UChar>(0x202F)), icu::UnicodeString(u' '));
}

bool isFieldLetter(QChar c)
{
    static const QString letters = [] {
        const icu::UnicodeString chars = icu::DateFormatSymbols::getPatternUChars();
        return QString(reinterpret_cast<const QChar*>(chars.getBuffer()), chars.length());
    }();
    return ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) && letters.contains(c);
}

// The formatter stops at the first letter it does not know and drops the rest of the pattern.
// Such a letter is literal text instead: the pattern is rewritten with every literal run in one
// quoted section (quotes inside it doubled) and the field letters between them unquoted.
icu::UnicodeString quoteUnknownLetters(const QString& pattern)
{
    QString out;
    QString literal;
    auto flushLiteral = [&] {
        if (literal.isEmpty()) {
            return;
        }
        // Two quotes are one quote wherever they stand, so a run of nothing but quotes stays
        // outside a quoted section: wrapped, a single quote would read as two.
        const bool onlyQuotes = literal.count(QLatin1Char('\'')) == literal.size();
        literal.replace(QLatin1Char('\''), QLatin1String("''"));
        out += onlyQuotes ? literal : QLatin1Char('\'') + literal + QLatin1Char('\'');
        literal.clear();
    };
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'\'') {
            if (i + 1 < pattern.size() && pattern.at(i + 1) == u'\'') {
                literal += c;
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (!quoted && isFieldLetter(c)) {
            flushLiteral();
            out += c;
        } else {
            literal += c;
        }
    }
    flushLiteral();
    return toIcu(out);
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
    return fromIcu(out);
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
    return formatWithPattern(when, plainSpaces(pattern));
}

QString format(const QDateTime& when, const QString& pattern)
{
    if (pattern.isEmpty()) {
        return {};
    }
    if (isSkeletonName(pattern)) {
        return formatSkeleton(when, pattern);
    }
    return formatWithPattern(when, quoteUnknownLetters(pattern));
}

} // namespace qb::dates
