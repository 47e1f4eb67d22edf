#include "services/image_cache.h"

#include "utils/file_io.h"
#include "utils/log.h"

#include <QFileInfo>
#include <QImageReader>

namespace qb {

ImageCache& ImageCache::instance()
{
    static ImageCache cache;
    return cache;
}

QImage ImageCache::decode(const QString& path, QSize cover)
{
    const QFileInfo info(path);
    // A fifo would block the reader; a link to a device would never end.
    if (!info.isFile() || info.size() > fileio::kMaxReadBytes) {
        return {};
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && static_cast<qint64>(full.width()) * full.height() > kMaxPixels) {
        qbWarning(lcServices) << "A panel image refused: " << full.width() << " x " << full.height()
                              << " pixels";
        return {};
    }
    if (full.isValid() && !full.isEmpty() && cover.isValid() && !cover.isEmpty()) {
        const QSize scaled = full.scaled(cover, Qt::KeepAspectRatioByExpanding);
        if (scaled.width() < full.width()) {
            reader.setScaledSize(scaled);
        }
    }
    QImage image = reader.read();
    if (image.isNull()) {
        qbWarning(lcServices) << "A panel image is not readable: " << reader.errorString();
    }
    return image;
}

namespace {

// Whether an image decoded for `had` serves a request for `wanted`.
bool covers(QSize had, QSize wanted)
{
    if (had.isEmpty()) {
        return true;
    }
    return !wanted.isEmpty() && had.width() >= wanted.width() && had.height() >= wanted.height();
}

} // namespace

QImage ImageCache::load(const QString& path, QSize cover)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
        return {};
    }
    const QString key = path + QLatin1Char('\n') + QString::number(info.lastModified().toMSecsSinceEpoch()) +
                        QLatin1Char('\n') + QString::number(info.size());
    QSize wanted = cover.isValid() && !cover.isEmpty() ? cover : QSize();
    {
        const std::lock_guard lock(m_mutex);
        if (const Entry* cached = m_images.object(key)) {
            // A refused or unreadable file stays refused at any size.
            if (cached->image.isNull() || covers(cached->cover, wanted)) {
                return cached->image;
            }
            // One decode for both the size asked for and the one kept.
            if (!wanted.isEmpty()) {
                wanted = wanted.expandedTo(cached->cover);
            }
        }
        ++m_decodes;
    }
    // Decoded outside the lock, so one slow file does not hold up the others.
    QImage image = decode(path, wanted);
    const std::lock_guard lock(m_mutex);
    // Smaller than asked for: the picture's own size, which serves every later size too.
    const bool whole = image.width() < wanted.width() || image.height() < wanted.height();
    const qsizetype cost = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
    m_images.insert(key, new Entry{image, whole ? QSize() : wanted}, cost);
    return image;
}

int ImageCache::decodeCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_decodes;
}

void ImageCache::clear()
{
    const std::lock_guard lock(m_mutex);
    m_images.clear();
}

} // namespace qb
