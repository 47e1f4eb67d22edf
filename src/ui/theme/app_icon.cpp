#include "ui/theme/app_icon.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace qb {

namespace {

// The sizes the build renders (src/CMakeLists.txt, QB_ICON_SIZES).
constexpr std::array kIconSizes{16, 24, 32, 48, 64, 80, 128, 160, 256};

QString iconFile(int size)
{
    return QStringLiteral(":/icons/quillbeam_%1.png").arg(size);
}

// The icon's PNGs decoded ahead of the window, for the first applicationIcon() to take up. Never
// destroyed: a program that exits before taking them must not end in std::terminate.
struct IconsAhead
{
    std::thread thread;
    std::vector<QImage> images;
};

IconsAhead& iconsAhead()
{
    static auto* ahead = new IconsAhead;
    return *ahead;
}

std::vector<QImage> decodeIconFiles()
{
    std::vector<QImage> images;
    images.reserve(kIconSizes.size());
    for (const int size : kIconSizes) {
        QImage image = QImageReader(iconFile(size)).read();
        if (!image.isNull()) {
            // The format a pixmap keeps, so that taking it up on the interface thread converts
            // nothing.
            image.convertTo(QImage::Format_ARGB32_Premultiplied);
            images.push_back(std::move(image));
        }
    }
    return images;
}

} // namespace

void startApplicationIconDecoding()
{
    IconsAhead& ahead = iconsAhead();
    if (ahead.thread.joinable() || !ahead.images.empty()) {
        return;
    }
    try {
        ahead.thread = std::thread([&ahead] { ahead.images = decodeIconFiles(); });
    } catch (const std::system_error&) {
        // No thread to spare: applicationIcon() decodes the files itself.
    }
}

QIcon applicationIcon()
{
    QIcon icon;
    IconsAhead& ahead = iconsAhead();
    if (ahead.thread.joinable()) {
        ahead.thread.join();
    }
    const std::vector<QImage> decoded = std::exchange(ahead.images, {});
    if (!decoded.empty()) {
        for (const QImage& image : decoded) {
            icon.addPixmap(QPixmap::fromImage(image));
        }
        return icon;
    }
    // QIcon decodes every file as it is added, not when a size is asked for.
    for (const int size : kIconSizes) {
        icon.addFile(iconFile(size), QSize(size, size));
    }
    return icon;
}

QPixmap roundedApplicationIcon(int logicalSize, qreal radius, qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const int device = static_cast<int>(std::lround(logicalSize * ratio));
    const QPixmap source = applicationIcon().pixmap(QSize(device, device), 1.0);
    QPixmap rounded(device, device);
    rounded.fill(Qt::transparent);
    if (source.isNull()) {
        rounded.setDevicePixelRatio(ratio);
        return rounded;
    }
    QPainter painter(&rounded);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, device, device), radius * ratio, radius * ratio);
    painter.setClipPath(clip);
    painter.drawPixmap(QRect(0, 0, device, device), source);
    painter.end();
    rounded.setDevicePixelRatio(ratio);
    return rounded;
}

} // namespace qb
