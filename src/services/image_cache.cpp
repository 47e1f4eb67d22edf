#include "services/image_cache.h"

#include "utils/async.h"
#include "utils/file_io.h"
#include "utils/log.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <filesystem>

namespace qb {

ImageCache& ImageCache::instance()
{
    static ImageCache cache;
    return cache;
}

namespace {

// A few workers: enough for a panel of large photos to fill in quickly, few enough to leave the
// other cores to the program the clinician types into.
size_t maxWorkers()
{
    return static_cast<size_t>(std::clamp(QThread::idealThreadCount() / 2, 1, 4));
}

} // namespace

ImageCache::ImageCache() = default;

ImageCache::~ImageCache()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
    }
    m_jobsChanged.notify_all();
    for (std::thread& worker : m_workers) {
        worker.join();
    }
}

void ImageCache::work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            ++m_idleWorkers;
            m_jobsChanged.wait(lock, [this] { return m_stopping || (!m_held && !m_jobs.empty()); });
            --m_idleWorkers;
            if (m_stopping) {
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            ++m_runningJobs;
        }
        job();
        job = nullptr;
        {
            const std::lock_guard lock(m_mutex);
            --m_runningJobs;
        }
        m_jobsChanged.notify_all();
    }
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

namespace {

QString cacheKey(const QFileInfo& info)
{
    // The stamp from the file system itself: QFileInfo's is a local time, made through the C
    // library's time zone, which is not safe to use from several threads at once.
    std::error_code error;
    const auto stamp =
        std::filesystem::last_write_time(std::filesystem::path(info.filePath().toStdU16String()), error);
    return info.filePath() + QLatin1Char('\n') +
           QString::number(error ? 0 : static_cast<qint64>(stamp.time_since_epoch().count())) +
           QLatin1Char('\n') + QString::number(info.size());
}

QSize wantedSize(QSize cover)
{
    return cover.isValid() && !cover.isEmpty() ? cover : QSize();
}

} // namespace

std::optional<QImage> ImageCache::cached(const QString& path, QSize cover)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
        return QImage();
    }
    const QString key = cacheKey(info);
    const std::lock_guard lock(m_mutex);
    if (const Entry* entry = m_images.object(key)) {
        if (entry->image.isNull() || covers(entry->cover, wantedSize(cover))) {
            return entry->image;
        }
    }
    return std::nullopt;
}

QImage ImageCache::load(const QString& path, QSize cover)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
        return {};
    }
    const QString key = cacheKey(info);
    QSize wanted = wantedSize(cover);
    {
        std::unique_lock lock(m_mutex);
        // A decode of this file under way may serve this request too: wait for it, then look again.
        m_decoded.wait(lock, [&] { return !m_decoding.contains(key); });
        if (const Entry* entry = m_images.object(key)) {
            // A refused or unreadable file stays refused at any size.
            if (entry->image.isNull() || covers(entry->cover, wanted)) {
                return entry->image;
            }
            // One decode for both the size asked for and the one kept.
            if (!wanted.isEmpty()) {
                wanted = wanted.expandedTo(entry->cover);
            }
        }
        m_decoding.insert(key);
        ++m_decodes;
    }
    // Decoded outside the lock, so one slow file does not hold up the others.
    QImage image = decode(path, wanted);
    {
        const std::lock_guard lock(m_mutex);
        m_decoding.remove(key);
        // Smaller than asked for: the picture's own size, which serves every later size too.
        const bool whole = image.width() < wanted.width() || image.height() < wanted.height();
        const qsizetype cost = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
        m_images.insert(key, new Entry{image, whole ? QSize() : wanted}, cost);
    }
    m_decoded.notify_all();
    return image;
}

void ImageCache::loadLater(const QString& path, QSize cover, QObject* receiver,
                           std::function<void(const QImage&)> done)
{
    auto job = [this, path, cover, receiver = QPointer<QObject>(receiver), done = std::move(done)]() mutable {
        QImage image = load(path, cover);
        postToUiThread([receiver = std::move(receiver), done = std::move(done), image = std::move(image)] {
            if (receiver) {
                done(image);
            }
        });
    };
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopping) {
            return;
        }
        m_jobs.emplace_back(std::move(job));
        if (m_idleWorkers == 0 && m_workers.size() < maxWorkers()) {
            m_workers.emplace_back([this] { work(); });
        }
    }
    m_jobsChanged.notify_all();
}

void ImageCache::waitForWorkers()
{
    std::unique_lock lock(m_mutex);
    m_jobsChanged.wait(lock, [this] { return m_stopping || (m_jobs.empty() && m_runningJobs == 0); });
}

void ImageCache::holdWorkers(bool held)
{
    {
        const std::lock_guard lock(m_mutex);
        m_held = held;
    }
    m_jobsChanged.notify_all();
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
