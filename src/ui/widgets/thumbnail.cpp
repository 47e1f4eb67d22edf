/*
 * Shows pictures in labels through an ImageCache, keeping the requested path and a pending flag as
 * dynamic properties on each label, so an answer that arrives later can tell whether the label
 * still wants it.
 */
#include "ui/widgets/thumbnail.h"

#include "services/image_cache.h"
#include "ui/theme/app_theme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVariant>

#include <optional>

namespace qb {

namespace {

// What the label asked for last, and whether its answer is still to come.
constexpr char kPathProperty[] = "thumbnailPath";
constexpr char kPendingProperty[] = "thumbnailPending";

} // namespace

void showThumbnail(ImageCache& images, QLabel* label, const QString& path, QSize cover, ThumbnailMaker make,
                   const QPixmap& pending)
{
    const bool samePath = label->property(kPathProperty).toString() == path;
    // Only a request still waiting stops here; the same path already shown goes through again and
    // is read from the cache or loaded anew.
    if (samePath && isThumbnailPending(label)) {
        return;
    }
    label->setProperty(kPathProperty, path);
    // Any earlier wait ends here, so its late answer fails the check in the callback.
    label->setProperty(kPendingProperty, false);
    if (path.isEmpty()) {
        return;
    }
    if (const std::optional<QImage> ready = images.cached(path, cover)) {
        label->setPixmap(make(*ready));
        return;
    }
    label->setProperty(kPendingProperty, true);
    label->setPixmap(pending);
    images.loadLater(path, cover, label, [label, path, make = std::move(make)](const QImage& image) {
        // Dropped when the label now asks for another path or no longer waits, as after a later
        // cache hit or an empty path.
        if (label->property(kPathProperty).toString() != path || !isThumbnailPending(label)) {
            return;
        }
        label->setProperty(kPendingProperty, false);
        label->setPixmap(make(image));
    });
}

bool isThumbnailPending(const QLabel* label)
{
    return label->property(kPendingProperty).toBool();
}

QPixmap pendingThumbnail(int side, qreal devicePixelRatio, qreal radius)
{
    // The pixmap holds side × ratio device pixels and, with its ratio set, paints at side logical
    // pixels.
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, side, side), radius, radius);
    painter.fillPath(shape, themeColor(ColorRole::thumbnailPending));
    return pixmap;
}

} // namespace qb
