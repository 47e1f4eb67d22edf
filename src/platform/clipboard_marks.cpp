/*
 * Adds every temporary-clipboard mark to mime data, and tells a mark's format apart from content
 * formats, using the one shared table.
 */
#include "platform/clipboard_marks.h"

#include <QMimeData>

namespace qb {

void markTemporary(QMimeData& data)
{
    for (const ClipboardMark& mark : kTemporaryClipboardMarks) {
        data.setData(QString::fromLatin1(mark.format), QByteArray(mark.value));
    }
}

bool isClipboardMark(const QString& format)
{
    for (const ClipboardMark& mark : kTemporaryClipboardMarks) {
        if (format == QLatin1String(mark.format)) {
            return true;
        }
    }
    return false;
}

} // namespace qb
