/*
 * Cuts and wraps text from data before a label or tooltip lays it out; dataToolTip cuts, wraps,
 * cuts again, then escapes text that Qt would read as markup.
 */
#include "ui/widgets/shown_text.h"

#include <QTextDocument>

#include <algorithm>

namespace qb {

QString cutForDisplay(const QString& text, qsizetype maxLines, qsizetype maxChars)
{
    qsizetype end = std::min(text.size(), maxChars);
    qsizetype lines = 1;
    for (qsizetype i = 0; i < end; ++i) {
        // A text stops at the newline that would open line maxLines + 1: with maxLines 2,
        // "a\nb\nc" stops at its second newline and gives "a\nb…".
        if (text[i] == QLatin1Char('\n') && ++lines > maxLines) {
            end = i;
            break;
        }
    }
    if (end == text.size()) {
        return text;
    }
    // A kept high surrogate would lose its low half, so it goes too.
    if (end > 0 && text[end - 1].isHighSurrogate()) {
        --end;
    }
    QString cut = text.left(end);
    // The ellipsis follows the last character shown, not a line break or spaces.
    while (!cut.isEmpty() && cut.back().isSpace()) {
        cut.chop(1);
    }
    return cut + QChar(0x2026);
}

QString wrapLongLines(const QString& text, qsizetype width)
{
    QString wrapped = text;
    qsizetype lineStart = 0;
    qsizetype lastSpace = -1;
    for (qsizetype i = 0; i < wrapped.size(); ++i) {
        const QChar c = wrapped[i];
        if (c == QLatin1Char('\n')) {
            lineStart = i + 1;
            lastSpace = -1;
            continue;
        }
        if (c == QLatin1Char(' ')) {
            lastSpace = i;
        }
        // The character at i lies past the width once width characters come before it on the line:
        // with width 5, "abcdefgh" reaches here at "f" and breaks before it.
        if (i - lineStart < width) {
            continue;
        }
        // A space at lineStart would leave an empty line, so only a later one serves.
        if (lastSpace > lineStart) {
            // The space becomes the break.
            wrapped[lastSpace] = QLatin1Char('\n');
            lineStart = lastSpace + 1;
        } else {
            // No space in the line: the break goes before this character, never inside a pair.
            qsizetype at = i;
            if (wrapped[at].isLowSurrogate() && at - 1 > lineStart) {
                --at;
            }
            wrapped.insert(at, QLatin1Char('\n'));
            lineStart = at + 1;
            // The loop's increment then lands on the character that moved past the new break.
            i = at;
        }
        lastSpace = -1;
    }
    return wrapped;
}

QString dataToolTip(const QString& text)
{
    const QString wrapped =
        wrapLongLines(cutForDisplay(text, kToolTipMaxLines, kToolTipMaxChars), kToolTipLineChars);
    // Wrapping adds lines, so the line limit applies again; passing the full size as the character
    // limit leaves only lines to cut.
    const QString cut = cutForDisplay(wrapped, kToolTipMaxLines, wrapped.size());
    return Qt::mightBeRichText(cut) ? Qt::convertFromPlainText(cut, Qt::WhiteSpaceNormal) : cut;
}

} // namespace qb
