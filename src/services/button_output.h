#pragma once

#include "platform/injection_speed.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

namespace qb {

// What a click on a button produces. An output that is one image, file or link token pastes the
// image or opens the file or link; any other output is typed or pasted as text. Callers queue it
// on the injection queue, so that outputs never interleave.
class ButtonOutput
{
public:
    // Sends one output at the given pace. Completes when the text or the image paste has
    // gone out (opening a file or link completes at once); fails when the text could not be
    // expanded or typed. A missing image or file sends nothing; a failed image paste is logged.
    static QFuture<void> send(const QString& output, OutputPace pace);

private:
    struct ClipboardImage
    {
        QString mimeType;
        QByteArray bytes;
    };
    // What an image file goes on the clipboard as: PNG and JPEG files as they are, other images
    // converted to PNG.
    static ClipboardImage clipboardImage(const QString& path, const QByteArray& bytes);

    static QFuture<void> pasteImage(const QString& path);
    static void openFile(const QString& path);
    static void openUrl(const QString& text);
};

} // namespace qb
