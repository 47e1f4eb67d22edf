// Another program's clipboard, for end-to-end tests.
//   clipboard_tool own    puts text, HTML, one picture as PNG, BMP and JPEG (each its own bytes)
//                         and a custom format on the clipboard and serves them until stdin
//                         closes; prints "ready".
//   clipboard_tool take T puts the plain text T on the clipboard, likewise.
//   clipboard_tool dump   prints every format on the clipboard as "format<TAB>base64", sorted.

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

QByteArray imageBytes(const char* format)
{
    QImage image(6, 4, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgba(40 * x, 60 * y, 200, 255 - 30 * x));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

void serveUntilStdinCloses(QMimeData* data)
{
    QGuiApplication::clipboard()->setMimeData(data);
    std::puts("ready");
    std::fflush(stdout);
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
    QObject::connect(input, &QSocketNotifier::activated, qApp, [] {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            QCoreApplication::quit();
        }
    });
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "own") {
        auto* data = new QMimeData;
        data->setText(QStringLiteral("Befund: unauffällig ✓"));
        data->setHtml(QStringLiteral("<p><b>Befund</b>: unauffällig</p>"));
        data->setData(QStringLiteral("image/png"), imageBytes("PNG"));
        data->setData(QStringLiteral("image/bmp"), imageBytes("BMP"));
        data->setData(QStringLiteral("image/jpeg"), imageBytes("JPEG"));
        data->setData(QStringLiteral("application/x-quillbeam-test"),
                      QByteArray("\x00\x01\xfe\xff custom", 11));
        serveUntilStdinCloses(data);
    } else if (mode == "take" && argc > 2) {
        auto* data = new QMimeData;
        data->setText(QString::fromUtf8(argv[2]));
        serveUntilStdinCloses(data);
    } else if (mode == "dump") {
        QStringList lines;
        if (const QMimeData* data = QGuiApplication::clipboard()->mimeData()) {
            const QStringList bookkeeping{QStringLiteral("TARGETS"), QStringLiteral("MULTIPLE"),
                                          QStringLiteral("TIMESTAMP"), QStringLiteral("SAVE_TARGETS")};
            for (const QString& format : data->formats()) {
                if (bookkeeping.contains(format)) {
                    continue;
                }
                lines.append(format + QLatin1Char('\t') + QString::fromLatin1(data->data(format).toBase64()));
            }
        }
        std::sort(lines.begin(), lines.end());
        for (const QString& line : lines) {
            std::puts(line.toUtf8().constData());
        }
        return 0;
    } else {
        return 2;
    }
    return QGuiApplication::exec();
}
