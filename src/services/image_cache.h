#pragma once

#include <QCache>
#include <QDateTime>
#include <QImage>
#include <QSet>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QObject;

namespace qb {

// The pictures that buttons and findings show, decoded once and at the size they are shown, and
// shared: twenty buttons showing one file hold one decoded image between them. Safe to use from
// worker threads.
class ImageCache
{
public:
    // A 10,000 x 10,000 picture; a decompression bomb claims far more from a small file.
    static constexpr qint64 kMaxPixels = 100'000'000;
    // What the cache keeps, in decoded bytes; the least recently used go first.
    static constexpr qint64 kCapacityBytes = 96LL * 1024 * 1024;

    static ImageCache& instance();

    ImageCache();
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // The image of the file decoded to cover at least `cover` (device pixels; an empty size means
    // its own size), never larger than the picture itself. One decode per file serves every size
    // up to the largest asked for so far. A null image when the file is missing, not a regular
    // file, too large, of an absurd pixel count, or not a picture Qt can read.
    QImage load(const QString& path, QSize cover);

    // What the cache holds for the file at that size, without decoding: nothing when it would
    // have to decode.
    std::optional<QImage> cached(const QString& path, QSize cover);

    // load() on a worker thread; `done` then runs on the user-interface thread with the image,
    // unless `receiver` is gone by then. A large picture takes a while to decode, and the
    // interface keeps drawing meanwhile.
    void loadLater(const QString& path, QSize cover, QObject* receiver,
                   std::function<void(const QImage&)> done);

    // The same as load() without the cache.
    static QImage decode(const QString& path, QSize cover);

    // Decodes done since start, for tests and benchmarks.
    int decodeCount() const;
    void clear();
    // Waits until every decode asked for with loadLater has run (their results may still be on
    // their way to the user-interface thread).
    void waitForWorkers();
    // For tests: while held, the workers start no decode asked for with loadLater, so a test sees
    // what the interface shows before a picture arrives. Release before waitForWorkers.
    void holdWorkers(bool held);

private:
    struct Entry
    {
        QImage image;
        // What it was decoded to cover; empty for the picture's own size.
        QSize cover;
    };

    // A standard mutex rather than QMutex: ThreadSanitizer sees its locking, and the cache is
    // shared between the user-interface thread and the worker that checks a finding's pictures.
    mutable std::mutex m_mutex;
    // Keyed by path and the file's stamp, so a replaced file is read again. Costs in KiB.
    QCache<QString, Entry> m_images{static_cast<qsizetype>(kCapacityBytes / 1024)};
    // Files being decoded, by key: twenty buttons asking for one file at once wait for one decode
    // instead of making twenty.
    QSet<QString> m_decoding;
    std::condition_variable m_decoded;
    int m_decodes = 0;

    // The workers of loadLater: standard threads taking their jobs from a queue under m_mutex, so
    // that ThreadSanitizer sees every hand-over (Qt's thread pool hands over under locks it cannot
    // see). Made as jobs come, up to a few; joined when the cache goes.
    void work();
    std::deque<std::function<void()>> m_jobs;
    std::condition_variable m_jobsChanged;
    std::vector<std::thread> m_workers;
    int m_idleWorkers = 0;
    int m_runningJobs = 0;
    bool m_stopping = false;
    bool m_held = false;
};

} // namespace qb
