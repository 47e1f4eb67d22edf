/*
 * Reads an update feed as plain text rather than as XML. parseLatestWindowsItem walks the feed's
 * item blocks in order, and quotedValue and releaseNotesOf pull attributes and the notes section
 * out of each block. plainReleaseNotes flattens the notes, and isNewerVersion compares the chosen
 * item with the installed version through compareWhole and wholeNumber. decodeFeedBody turns the
 * downloaded bytes into the text the parser reads, with namedCharset finding the content type's
 * character set.
 */
#include "updates/appcast.h"

#include <QList>
#include <QStringDecoder>

namespace qb {

namespace {

constexpr QStringView kItemOpen = u"<item>";
constexpr QStringView kItemClose = u"</item>";
constexpr QStringView kWindowsMark = u"sparkle:os=\"windows\"";
constexpr QStringView kShortVersion = u"sparkle:shortVersionString=";
constexpr QStringView kVersion = u"sparkle:version=";
constexpr QStringView kUrl = u"url=";
constexpr QStringView kNotesOpen = u"<description><![CDATA[";
constexpr QStringView kNotesClose = u"]]></description>";

// The first value of name="..." in text with at least one character between the quotation marks.
std::optional<QString> quotedValue(QStringView text, QStringView name)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(name, from);
        if (at < 0) {
            return std::nullopt;
        }
        // A match not followed by a quotation mark, or with nothing between the marks, is passed
        // over by searching again one character later, so url=x url="" url="a" yields a.
        const qsizetype open = at + name.size();
        if (open < text.size() && text[open] == u'"') {
            const qsizetype close = text.indexOf(u'"', open + 1);
            if (close < 0) {
                // No later occurrence can have a closing mark either.
                return std::nullopt;
            }
            if (close > open + 1) {
                return text.mid(open + 1, close - open - 1).toString();
            }
        }
        from = at + 1;
    }
}

std::optional<QString> releaseNotesOf(QStringView item)
{
    const qsizetype open = item.indexOf(kNotesOpen);
    if (open < 0) {
        return std::nullopt;
    }
    // The notes run up to the first closing mark after the opening; an opening with no close gives
    // no notes.
    const qsizetype start = open + kNotesOpen.size();
    const qsizetype close = item.indexOf(kNotesClose, start);
    if (close < 0) {
        return std::nullopt;
    }
    return plainReleaseNotes(item.mid(start, close - start));
}

// A whole number as its sign and its digits without leading zeros; none when text is not one.
struct WholeNumber
{
    bool negative = false;
    QStringView digits;
};

WholeNumber wholeNumber(QStringView text)
{
    QStringView digits = text;
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == u'-' || digits.front() == u'+')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    // Invalid text (empty, a lone sign, any non-digit) gives empty digits, which compareWhole
    // reads as 0.
    if (digits.isEmpty()) {
        return {};
    }
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') {
            return {};
        }
    }
    // Leading zeros are dropped so that digit count alone orders magnitudes: "007" becomes "7",
    // and "000" keeps one digit as "0".
    while (digits.size() > 1 && digits.front() == u'0') {
        digits = digits.mid(1);
    }
    // Minus zero is zero, so "-0" compares equal to "0".
    if (digits == u"0") {
        negative = false;
    }
    return {negative, digits};
}

// Negative, zero or positive as a is less than, equal to or greater than b.
int compareWhole(QStringView a, QStringView b)
{
    const WholeNumber x = wholeNumber(a);
    const WholeNumber y = wholeNumber(b);
    const QStringView xd = x.digits.isEmpty() ? QStringView(u"0") : x.digits;
    const QStringView yd = y.digits.isEmpty() ? QStringView(u"0") : y.digits;
    if (x.negative != y.negative) {
        return x.negative ? -1 : 1;
    }
    int magnitude = 0;
    // A longer digit string is larger, and equal lengths compare character by character: "10"
    // against "7" gives 1 without conversion, so numbers of any length compare.
    if (xd.size() != yd.size()) {
        magnitude = xd.size() < yd.size() ? -1 : 1;
    } else {
        magnitude = xd.compare(yd);
        magnitude = magnitude < 0 ? -1 : (magnitude > 0 ? 1 : 0);
    }
    // Both negative means the larger magnitude is the smaller number: -5 against -12 gives 1.
    return x.negative ? -magnitude : magnitude;
}

std::optional<QByteArray> namedCharset(const QByteArray& contentType)
{
    for (const QByteArray& parameter : contentType.split(';')) {
        const QByteArray trimmed = parameter.trimmed();
        // A parameter counts only with at least one character after "charset=", the prefix matched
        // in any case; one pair of surrounding quotation marks is removed, and the first non-empty
        // name wins.
        if (trimmed.size() > 8 && trimmed.left(8).toLower() == "charset=") {
            QByteArray name = trimmed.mid(8).trimmed();
            if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"')) {
                name = name.mid(1, name.size() - 2);
            }
            if (!name.isEmpty()) {
                return name;
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<AppcastItem> parseLatestWindowsItem(QStringView feed)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = feed.indexOf(kItemOpen, from);
        if (open < 0) {
            return std::nullopt;
        }
        const qsizetype start = open + kItemOpen.size();
        const qsizetype close = feed.indexOf(kItemClose, start);
        if (close < 0) {
            return std::nullopt;
        }
        // The search resumes past this item whether or not it is used, so items are tried in feed
        // order.
        from = close + kItemClose.size();
        const QStringView item = feed.mid(start, close - start);
        if (!item.contains(kWindowsMark)) {
            continue;
        }
        std::optional<QString> shortVersion = quotedValue(item, kShortVersion);
        if (!shortVersion) {
            continue;
        }
        std::optional<QString> url = quotedValue(item, kUrl);
        if (!url) {
            continue;
        }
        // A missing or empty build becomes "0".
        return AppcastItem{*shortVersion, quotedValue(item, kVersion).value_or(QStringLiteral("0")), *url,
                           releaseNotesOf(item)};
    }
}

QString plainReleaseNotes(QStringView text)
{
    QString out;
    out.reserve(text.size());
    bool pendingSpace = false;
    // Where the next ">" stands at or after the current position; found once per tag, so a text
    // full of unclosed "<" is still read in one pass.
    qsizetype nextClose = -1;
    bool noMoreClose = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'<' && !noMoreClose) {
            if (nextClose <= i) {
                nextClose = text.indexOf(u'>', i + 1);
                noMoreClose = nextClose < 0;
            }
            // An empty "<>" stays as text, as does any "<" after the last ">"; once none remains,
            // noMoreClose stops further searches.
            if (!noMoreClose && nextClose > i + 1) {
                i = nextClose;
                continue;
            }
        }
        if (c.isSpace()) {
            // A space becomes pending only after some text and is written only before the next
            // visible character, so both ends are trimmed: "a <b>x</b>  y" gives "a x y".
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (pendingSpace) {
            out.append(u' ');
            pendingSpace = false;
        }
        out.append(c);
    }
    return out;
}

bool isNewerVersion(QStringView feedShortVersion, QStringView feedVersion, QStringView installedVersion,
                    QStringView installedBuild)
{
    const QList<QStringView> feedParts = feedShortVersion.split(u'.');
    const QList<QStringView> installedParts = installedVersion.split(u'.');
    for (qsizetype i = 0; i < feedParts.size(); ++i) {
        // Only the feed's parts are walked: feed "2" against installed "2.1" ties and the builds
        // decide, while "1.10" against "1.9.3" is newer at the second part.
        const QStringView installed = i < installedParts.size() ? installedParts[i] : QStringView(u"0");
        const int order = compareWhole(feedParts[i], installed);
        if (order != 0) {
            return order > 0;
        }
    }
    return compareWhole(feedVersion, installedBuild) > 0;
}

std::optional<QString> decodeFeedBody(const QByteArray& body, const QByteArray& contentType)
{
    if (const std::optional<QByteArray> charset = namedCharset(contentType)) {
        QStringDecoder decoder(charset->constData());
        // A character set this build cannot decode is read as if none were named.
        if (decoder.isValid()) {
            QString text = decoder.decode(body);
            if (decoder.hasError()) {
                return std::nullopt;
            }
            return text;
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(body);
    if (!utf8.hasError()) {
        return text;
    }
    // ISO-8859-1 maps every byte to a character, so this fallback cannot fail.
    return QString::fromLatin1(body);
}

} // namespace qb
