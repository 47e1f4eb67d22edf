#include "ui/widgets/shown_text.h"

#include <QTextDocument>

#include <algorithm>

namespace qb {

QString cutForDisplay(const QString& text, qsizetype maxLines, qsizetype maxChars)
{
    qsizetype end = std::min(text.size(), maxChars);
    qsizetype lines = 1;
    for (qsizetype i = 0; i < end; ++i) {
        if (text[i] == QLatin1Char('\n') && ++lines > maxLines) {
            end = i;
            break;
        }
    }
    if (end == text.size()) {
        return text;
    }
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

QString dataToolTip(const QString& text)
{
    const QString cut = cutForDisplay(text, kToolTipMaxLines, kToolTipMaxChars);
    return Qt::mightBeRichText(cut) ? Qt::convertFromPlainText(cut, Qt::WhiteSpaceNormal) : cut;
}

} // namespace qb
