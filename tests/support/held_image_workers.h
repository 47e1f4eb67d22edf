#pragma once

#include "services/image_cache.h"

#include <QColor>
#include <QImage>
#include <QString>

namespace qb::test {

// Holds the image cache's workers for the scope, so that a test sees what the interface shows
// before a picture has decoded; released again even when the test stops early.
class HeldImageWorkers
{
public:
    HeldImageWorkers()
    {
        ImageCache::instance().clear();
        ImageCache::instance().holdWorkers(true);
    }
    ~HeldImageWorkers() { release(); }
    HeldImageWorkers(const HeldImageWorkers&) = delete;
    HeldImageWorkers& operator=(const HeldImageWorkers&) = delete;

    // Lets the decodes run and waits for them; their answers still need a turn of the event loop.
    void release()
    {
        ImageCache::instance().holdWorkers(false);
        ImageCache::instance().waitForWorkers();
    }
};

// A photo-sized picture of one colour, written as a PNG: large enough that decoding it on the
// interface thread would hold a frame.
inline bool writeLargePicture(const QString& path, const QColor& colour)
{
    QImage image(3000, 2000, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "PNG", 100);
}

} // namespace qb::test
