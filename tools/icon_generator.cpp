// Renders the application's icon from its SVG into the PNG sizes the program and the desktop use.
// Usage: icon_generator <icon.svg> <output folder> <size>...
// Writes <output folder>/quillbeam_<size>.png for each size.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: icon_generator <icon.svg> <output folder> <size>...\n");
        return 2;
    }
    // The renderer needs a GUI application for its fonts; no window is ever shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "icon_generator: %s is not a valid SVG file\n", argv[1]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        const int size = QByteArray(argv[i]).toInt(&ok);
        if (!ok || size <= 0 || size > 1024) {
            std::fprintf(stderr, "icon_generator: bad size %s\n", argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        const QString path = out.filePath(QStringLiteral("quillbeam_%1.png").arg(size));
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "icon_generator: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
