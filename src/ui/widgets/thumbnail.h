#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>

class QLabel;

namespace qb {

class ImageCache;

// Turns a decoded picture into what a label shows; gets a null image for a file that is no
// readable picture.
using ThumbnailMaker = std::function<QPixmap(const QImage& image)>;

// Shows the picture file in the label through `make`, decoded by the cache's workers at
// about `cover` (device pixels): at once when the cache holds it at that size, else the label
// shows `pending` until the decode ends, and the interface goes on drawing meanwhile. Asking again
// for the path it waits for changes nothing; an answer for a path the label no longer asks for is
// dropped. An empty path forgets the request.
void showThumbnail(ImageCache& images, QLabel* label, const QString& path, QSize cover, ThumbnailMaker make,
                   const QPixmap& pending);

// Whether the label still waits for its picture.
bool isThumbnailPending(const QLabel* label);

// A rounded square in the placeholder's colour, shown while a thumbnail's picture decodes.
QPixmap pendingThumbnail(int side, qreal devicePixelRatio, qreal radius);

} // namespace qb
