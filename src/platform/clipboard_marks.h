#pragma once

#include <QByteArray>
#include <QString>

class QMimeData;

namespace qb {

// What the program puts on the clipboard only for the moment of a paste is marked so that
// clipboard managers leave it out of their history. Each manager honours its own mark: the
// password-manager hint (Klipper, newer CopyQ and most others), CopyQ's hidden flag (the CopyQ
// of Debian 12 and other releases before 8).
struct ClipboardMark
{
    const char* format;
    const char* value;
};

inline constexpr ClipboardMark kTemporaryClipboardMarks[] = {
    {"x-kde-passwordManagerHint", "secret"},
    {"application/x-copyq-hidden", "1"},
};

void markTemporary(QMimeData& data);
// Whether the format is one of the marks rather than content.
bool isClipboardMark(const QString& format);

} // namespace qb
