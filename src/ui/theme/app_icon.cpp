#include "ui/theme/app_icon.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

namespace qb {

namespace {

// The sizes the build renders (src/CMakeLists.txt, QB_ICON_SIZES).
constexpr std::array kIconSizes{16, 24, 32, 48, 64, 80, 128, 160, 256};

QString iconFile(int size)
{
    return QStringLiteral(":/icons/quillbeam_%1.png").arg(size);
}

} // namespace

QIcon applicationIcon()
{
    // QIcon reads each file only when a size is asked for, so the start pays for none of them.
    QIcon icon;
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
