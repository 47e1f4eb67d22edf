/*
 * Sends one button output by matching the trimmed text against image, file and link tokens in that
 * order, so the first match wins. An image goes through the native injector, which calls back to
 * fill the clipboard; files and links go to the desktop opener; anything else goes to TextOutput
 * with the untrimmed text. Image failures are only logged, so the returned future never carries
 * them to the caller.
 */
#include "services/button_output.h"

#include "platform/clipboard_marks.h"
#include "platform/desktop_opener.h"
#include "platform/native_text_injector.h"
#include "services/text_output.h"
#include "utils/async.h"
#include "utils/file_io.h"
#include "utils/log.h"
#include "variables_system/variables_system.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

namespace qb {

// The log lines keep the button's prefix: they report what a click on a button did.

QFuture<void> ButtonOutput::send(const QString& output, OutputPace pace)
{
    // The trimmed copy only detects tokens; plain text is sent as given, whitespace included.
    const QString trimmed = output.trimmed();
    if (const auto image = VariablesSystem::extractImagePath(trimmed)) {
        return pasteImage(*image);
    }
    if (const auto file = VariablesSystem::extractFilePath(trimmed)) {
        openFile(*file);
        return readyFuture();
    }
    if (const auto url = VariablesSystem::extractUrl(trimmed)) {
        openUrl(*url);
        return readyFuture();
    }
    return TextOutput::send(output, pace);
}

ButtonOutput::ClipboardImage ButtonOutput::clipboardImage(const QString& path, const QByteArray& bytes)
{
    // Lower-cased, so "PHOTO.JPG" still counts as JPEG.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png")) {
        return {QStringLiteral("image/png"), bytes};
    }
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        return {QStringLiteral("image/jpeg"), bytes};
    }
    // Other images go out as PNG, the format every target accepts; labelling a GIF or BMP's own
    // bytes as PNG would paste nothing. Bytes that are no image we can read go out unchanged.
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    // An empty format means Qt did not recognise the bytes. A "png" format means PNG data under
    // another suffix, which needs no conversion.
    if (!format.isEmpty() && format != "png") {
        const QImage image = reader.read();
        QByteArray png;
        QBuffer out(&png);
        if (!image.isNull() && out.open(QIODevice::WriteOnly) && image.save(&out, "PNG")) {
            return {QStringLiteral("image/png"), png};
        }
    }
    // Reached for unrecognised bytes, PNG data under another suffix, or a conversion that failed.
    return {QStringLiteral("image/png"), bytes};
}

QFuture<void> ButtonOutput::pasteImage(const QString& path)
{
    // isFile also rejects a folder at that path.
    if (!QFileInfo(path).isFile()) {
        qbWarning(lcServices) << "A button's image is not found";
        return readyFuture();
    }
    QFuture<bool> pasted;
    try {
        // The file is read inside the callback, so only when the injector runs it.
        pasted = NativeTextInjector::instance().pasteImage([path] {
            const ClipboardImage image = clipboardImage(path, fileio::readFile(path));
            auto* data = new QMimeData;
            data->setData(image.mimeType, image.bytes);
            // Keeps clipboard managers from recording every insertion.
            markTemporary(*data);
            // The clipboard takes ownership of the QMimeData, so it is not deleted here.
            QGuiApplication::clipboard()->setMimeData(data);
            return true;
        });
    } catch (...) {
        qbWarning(lcServices) << "Error injecting an image: " << logText(std::current_exception());
        return readyFuture();
    }
    // result() rethrows a failure stored in the paste future; catching it here keeps the returned
    // future from failing.
    return pasted.then(uiContext(), [](const QFuture<bool>& done) {
        try {
            if (!done.result()) {
                qbWarning(lcServices) << "Error injecting an image: the paste did not go out";
            }
        } catch (...) {
            qbWarning(lcServices) << "Error injecting an image: " << logText(std::current_exception());
        }
    });
}

void ButtonOutput::openFile(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        qbWarning(lcServices) << "A button's file is not found";
        return;
    }
    DesktopOpener::current().openFile(path);
}

void ButtonOutput::openUrl(const QString& text)
{
    QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid()) {
        return;
    }
    if (url.scheme().isEmpty()) {
        url = QUrl(QStringLiteral("https://") + text, QUrl::TolerantMode);
        if (!url.isValid()) {
            return;
        }
    }
    DesktopOpener::current().openUrl(url);
}

} // namespace qb
