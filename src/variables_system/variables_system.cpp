/*
 * Expands {{name}} and {{name:argument}} tokens in a button's output into dates, session values
 * and layout characters, and recognises outputs that are a single image, file or url token. expand
 * scans the matches once, copying the text between them and replacing each token with valueOf,
 * which tries date names, then session values, then layout values, and otherwise leaves the token
 * as written. The clipboard is never read during expansion: {{clipboard}} takes
 * g_prefetchedClipboard, which prefetchClipboard fills through the replaceable reader, so
 * expandAsync runs the prefetch first whenever a token names the clipboard. Names match in any
 * letter case; arguments keep theirs.
 */
#include "variables_system/variables_system.h"

#include "utils/async.h"
#include "utils/clock.h"
#include "utils/date_format.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QSysInfo>

#include <optional>

namespace qb {

namespace {

// The text {{clipboard}} expands to; empty until prefetchClipboard runs, and cleared when the
// reader throws or by resetPrefetchedClipboard.
QString g_prefetchedClipboard;

// The reader is a function-local static, so it exists on first use; setClipboardReader assigns
// through the returned reference, which changes it for every later prefetch.
VariablesSystem::ClipboardReader& clipboardReader()
{
    static VariablesSystem::ClipboardReader reader = []() -> std::optional<QString> {
        // Without a QGuiApplication, as in a core-only process, there is no clipboard to ask, so
        // the reader reports no text.
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (!app) {
            return std::nullopt;
        }
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data || !data->hasText()) {
            return std::nullopt;
        }
        return data->text();
    };
    return reader;
}

const QRegularExpression& tokenPattern()
{
    // The inner part holds no "}", so "{{}}" and "{{a}b}}" are not tokens, and a match never spans
    // a closing brace: "{{a}} and {{b}}" gives two tokens.
    static const QRegularExpression pattern(QStringLiteral("\\{\\{([^}]+)\\}\\}"));
    return pattern;
}

struct Token
{
    QString name;
    std::optional<QString> argument;
};

// Splits at the first colon only, so "time:HH:mm" gives name "time" and argument "HH:mm"; only the
// name is lower-cased. A colon with nothing after it still gives an argument, an empty one.
Token parseInner(const QString& inner)
{
    const qsizetype colon = inner.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        return {inner.trimmed().toLower(), std::nullopt};
    }
    return {inner.left(colon).trimmed().toLower(), inner.mid(colon + 1).trimmed()};
}

QString usernameValue()
{
    // USERNAME is tried before USER; a variable that is set but empty is returned as it is instead
    // of falling through.
    for (const char* name : {"USERNAME", "USER"}) {
        if (qEnvironmentVariableIsSet(name)) {
            return qEnvironmentVariable(name);
        }
    }
    return QStringLiteral("User");
}

bool isDateName(const QString& name)
{
    return name == u"date" || name == u"time" || name == u"datetime" || name == u"year" || name == u"month" ||
           name == u"day" || name == u"weekday";
}

// A date or time variable's value at this moment; an argument is a date pattern for date, time and
// datetime, and chooses the form of the month's and the weekday's name.
QString dateValue(const Token& token)
{
    const QString& name = token.name;
    const QString arg = token.argument.value_or(QString());
    // Kept apart from arg so that "{{date:}}", whose argument is present but empty, goes to
    // dates::format and not to the default form.
    const bool hasArg = token.argument.has_value();
    const QDateTime now = Clock::current().now();
    if (name == u"date") {
        return hasArg ? dates::format(now, arg) : dates::formatSkeleton(now, QStringLiteral("yMMMd"));
    }
    if (name == u"time") {
        return hasArg ? dates::format(now, arg) : dates::formatSkeleton(now, QStringLiteral("jm"));
    }
    if (name == u"datetime") {
        if (hasArg) {
            return dates::format(now, arg);
        }
        // With no argument the two default forms are joined by " at ", e.g. "Feb 6, 2026 at 2:30
        // PM".
        return dates::formatSkeleton(now, QStringLiteral("yMMMd")) + QStringLiteral(" at ") +
               dates::formatSkeleton(now, QStringLiteral("jm"));
    }
    if (name == u"year") {
        return dates::format(now, QStringLiteral("yyyy"));
    }
    if (name == u"month") {
        const QString mode = arg.toLower();
        // The mode is lower-cased, so "{{month:FULL}}" gives the full name; any other mode, or
        // none, gives the abbreviated one.
        const QString pattern = mode == u"full"     ? QStringLiteral("MMMM")
                                : mode == u"number" ? QStringLiteral("MM")
                                                    : QStringLiteral("MMM");
        return dates::format(now, pattern);
    }
    if (name == u"day") {
        return dates::format(now, QStringLiteral("dd"));
    }
    // Only weekday reaches here: isDateName admits seven names and the six others return above.
    return dates::format(now, arg.toLower() == u"full" ? QStringLiteral("EEEE") : QStringLiteral("EEE"));
}

// The characters a layout variable stands for: line breaks, spacing and list marks.
std::optional<QString> layoutValue(const QString& name)
{
    if (name == u"enter" || name == u"newline" || name == u"nl") {
        return QStringLiteral("\n");
    }
    if (name == u"tab") {
        return QStringLiteral("\t");
    }
    if (name == u"space") {
        return QStringLiteral(" ");
    }
    if (name == u"bullet") {
        // Bullet and dash carry a trailing space, so "{{bullet}}Item" gives "• Item".
        return QStringLiteral("\u2022 ");
    }
    if (name == u"dash") {
        return QStringLiteral("- ");
    }
    return std::nullopt;
}

// What a variable read from the session stands for: the clipboard as last fetched, the user's and
// the machine's names, and the undo step's marker.
std::optional<QString> sessionValue(const QString& name)
{
    if (name == u"clipboard") {
        // The last prefetched text, stale or empty when expand runs without a prefetch before it.
        return g_prefetchedClipboard;
    }
    if (name == u"username") {
        return usernameValue();
    }
    if (name == u"computername") {
        return QSysInfo::machineHostName();
    }
    if (name == u"undo") {
        // Expands to the fixed text of undoMarker, not to a key press.
        return VariablesSystem::undoMarker;
    }
    return std::nullopt;
}

// An unknown variable stays as it was written, braces and all.
QString valueOf(const QString& inner)
{
    const Token token = parseInner(inner);
    // The three name lists share no name, so this order decides nothing; an argument on a session
    // or layout name is ignored, so "{{tab:x}}" gives a tab.
    if (isDateName(token.name)) {
        return dateValue(token);
    }
    if (std::optional<QString> value = sessionValue(token.name)) {
        return *value;
    }
    if (std::optional<QString> value = layoutValue(token.name)) {
        return *value;
    }
    // Rebuilt from the raw inner text, so spaces and letter case survive: "{{ Foo }}" stays "{{
    // Foo }}". Image, file and url tokens are in no list and pass through here unchanged.
    return QStringLiteral("{{") + inner + QStringLiteral("}}");
}

bool asksForClipboard(const QString& text)
{
    auto it = tokenPattern().globalMatch(text);
    while (it.hasNext()) {
        // The same parsing as expand, so "{{ CLIPBOARD }}" also triggers the fetch.
        if (parseInner(it.next().captured(1)).name == u"clipboard") {
            return true;
        }
    }
    return false;
}

// The captured part runs to the last closing braces and holds no line break of any kind: "." alone
// would let a carriage return, U+0085, U+2028 or U+2029 through.
QRegularExpression wholeOutputPattern(QStringView name)
{
    // The name goes into the pattern unescaped, so it must hold no pattern characters; the three
    // callers pass plain words.
    return QRegularExpression(QStringLiteral("^\\{\\{") + name +
                              QStringLiteral(":([^\\n\\r\\x{85}\\x{2028}\\x{2029}]+)\\}\\}$"));
}

std::optional<QString> wholeOutputToken(const QString& output, const QRegularExpression& pattern)
{
    // Trimming lets spaces and line breaks around the token through, but any other text defeats
    // the match: "see {{url:x}}" gives nothing. The captured text itself is not trimmed: "{{file:
    // a.pdf}}" gives " a.pdf".
    const QRegularExpressionMatch match = pattern.match(output.trimmed());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return match.captured(1);
}

} // namespace

QString VariablesSystem::expand(const QString& text)
{
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    auto it = tokenPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // The literal text since the end of the previous match; last then moves past this token's
        // closing braces.
        out += QStringView(text).mid(last, m.capturedStart() - last);
        // Values are not searched again: a clipboard text holding "{{date}}" stays as it is.
        out += valueOf(m.captured(1));
        last = m.capturedEnd();
    }
    // The text after the last token, or the whole text when there is none.
    out += QStringView(text).mid(last);
    return out;
}

QFuture<QString> VariablesSystem::expandAsync(const QString& text)
{
    // Only a text that names the clipboard pays for the fetch.
    if (!asksForClipboard(text)) {
        return readyFuture(expand(text));
    }
    // The expansion runs in uiContext() once the prefetch has finished, so it reads the freshly
    // fetched text; text is captured by value because the continuation can outlive the caller's
    // string.
    return prefetchClipboard().then(uiContext(), [text] { return expand(text); });
}

bool VariablesSystem::containsVariables(const QString& text)
{
    // True for any well-formed token, known or not: "{{foo}}" counts.
    return tokenPattern().match(text).hasMatch();
}

QFuture<void> VariablesSystem::prefetchClipboard()
{
    // Any exception from the reader, including a replaced one, leaves an empty text rather than
    // the previous clipboard.
    try {
        // A program that serves CRLF would otherwise be typed with a blank line per line break and
        // pasted with none.
        g_prefetchedClipboard =
            clipboardReader()().value_or(QString()).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    } catch (...) {
        g_prefetchedClipboard.clear();
    }
    return readyFuture();
}

std::optional<QString> VariablesSystem::extractImagePath(const QString& output)
{
    // Each pattern is built once, on the first call.
    static const QRegularExpression pattern = wholeOutputPattern(u"image");
    return wholeOutputToken(output, pattern);
}

std::optional<QString> VariablesSystem::extractFilePath(const QString& output)
{
    static const QRegularExpression pattern = wholeOutputPattern(u"file");
    return wholeOutputToken(output, pattern);
}

std::optional<QString> VariablesSystem::extractUrl(const QString& output)
{
    static const QRegularExpression pattern = wholeOutputPattern(u"url");
    return wholeOutputToken(output, pattern);
}

void VariablesSystem::setClipboardReader(ClipboardReader reader)
{
    // The new reader is used from the next prefetch on; one that throws makes the clipboard expand
    // to empty.
    clipboardReader() = std::move(reader);
}

void VariablesSystem::resetPrefetchedClipboard()
{
    g_prefetchedClipboard.clear();
}

const QList<VariableDocumentation>& VariablesSystem::availableVariables()
{
    using Examples = QList<QPair<QString, QString>>;
    // newline, nl and dash expand in valueOf but have no entry here.
    static const QList<VariableDocumentation> list = {
        {"date", "Current date",
         Examples{{"{{date}}", "Feb 6, 2026"},
                  {"{{date:MM/dd/yyyy}}", "02/06/2026"},
                  {"{{date:yyyy-MM-dd}}", "2026-02-06"},
                  {"{{date:EEEE, MMMM d}}", "Friday, February 6"}}},
        {"time", "Current time",
         Examples{{"{{time}}", "2:30 PM"}, {"{{time:HH:mm}}", "14:30"}, {"{{time:h:mm a}}", "2:30 PM"}}},
        {"datetime", "Current date and time",
         Examples{{"{{datetime}}", "Feb 6, 2026 at 2:30 PM"},
                  {"{{datetime:yyyy-MM-dd HH:mm}}", "2026-02-06 14:30"}}},
        {"year", "Current year", Examples{{"{{year}}", "2026"}}},
        {"month", "Current month",
         Examples{{"{{month}}", "Feb"}, {"{{month:full}}", "February"}, {"{{month:number}}", "02"}}},
        {"day", "Current day of month", Examples{{"{{day}}", "06"}}},
        {"weekday", "Current day of week", Examples{{"{{weekday}}", "Fri"}, {"{{weekday:full}}", "Friday"}}},
        {"clipboard", "Current clipboard contents",
         Examples{{"{{clipboard}}", "(whatever is on clipboard)"}}},
        {"username", "Current Windows username", Examples{{"{{username}}", "pelwick"}}},
        {"computername", "Computer hostname", Examples{{"{{computername}}", "DESKTOP-ABC123"}}},
        {"enter", "Line break / new line",
         Examples{{"{{enter}}", "(line break)"}, {"Line 1{{enter}}Line 2", "Line 1\\nLine 2"}}},
        {"tab", "Tab character", Examples{{"{{tab}}", "(tab)"}, {"Name:{{tab}}Value", "Name:\\tValue"}}},
        {"bullet", "Bullet point", Examples{{"{{bullet}}Item", "\u2022 Item"}}},
        {"space", "Extra space", Examples{{"{{space}}", " "}}},
        {"undo", "Send Ctrl+Z (undo) to the focused application", Examples{{"{{undo}}", "(sends Ctrl+Z)"}}},
        {"image", "Inject an image into the target application via clipboard",
         Examples{{"{{image:/path/to/file.png}}", "(pastes image at cursor)"}}},
        {"file", "Open a file in its default application",
         Examples{{"{{file:/path/to/document.pdf}}", "(opens file)"}}},
        {"url", "Open a URL in the default browser",
         Examples{{"{{url:https://example.com}}", "(opens URL)"}}},
    };
    return list;
}

} // namespace qb
