#include "utils/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb::fileio {

namespace {

[[noreturn]] void failWrite(const QString& path, const QString& reason)
{
    throw FileError(QStringLiteral("Cannot write %1: %2").arg(path, reason), reason);
}

[[noreturn]] void failRead(const QString& path, const QString& reason)
{
    throw FileError(QStringLiteral("Cannot read %1: %2").arg(path, reason), reason);
}

constexpr qint64 kPiece = 1024 * 1024;
// Kept free after the content of a file read whole.
constexpr qsizetype kReadSpare = 64;

QString reasonOf(const QFileDevice& file)
{
    const QString text = file.errorString();
    return text.isEmpty() ? QStringLiteral("Unknown error") : text;
}

// Opened unbuffered: every byte reaches the system in write(), where a full disk is reported,
// instead of in the flush inside commit(), whose failure commit() does not see.
void openForWriting(QSaveFile& file, const QString& path)
{
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // The temporary file that replaces the old one is made with the umask's mode, or takes the
        // old file's: every file the program writes is its user's alone, whatever either says.
        if (::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
            const QString reason = qt_error_string(errno);
            file.cancelWriting();
            failWrite(path, reason);
        }
        return;
    }
    QString reason = reasonOf(file);
    // QSaveFile refuses an existing file it cannot write with a text of its own ("Existing file
    // ... is not writable"); opening it to append, which changes nothing, gives the system's.
    if (QFileInfo::exists(path)) {
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
            reason = reasonOf(probe);
        }
    }
    failWrite(path, reason);
}

void writeAll(QSaveFile& file, const QString& path, const char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 n = file.write(data + done, size - done);
        if (n <= 0) {
            const QString reason = reasonOf(file);
            file.cancelWriting();
            failWrite(path, reason);
        }
        done += n;
    }
}

void commitChecked(QSaveFile& file, const QString& path, qint64 expectedSize)
{
    if (!file.flush() || file.error() != QFileDevice::NoError || file.size() != expectedSize) {
        const QString reason = reasonOf(file);
        file.cancelWriting();
        failWrite(path, reason);
    }
    if (!file.commit()) {
        failWrite(path, reasonOf(file));
    }
}

// From this size on, freeing a file's blocks and cached pages takes milliseconds.
constexpr off_t kReleaseAsideBytes = 1024 * 1024;

// The file being replaced, held open across the rename: a file's blocks are freed when its last
// link and its last descriptor go, so the rename inside commit() no longer waits for them, and
// the descriptor is closed on a thread of its own. Nothing for anything but a large regular file
// (never blocks on a fifo or a device: opened without waiting, and closed at once).
class OldFileHold
{
public:
    explicit OldFileHold(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY))
    {
        struct stat info = {};
        if (m_fd >= 0 &&
            (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < kReleaseAsideBytes)) {
            closeNow();
        }
    }
    ~OldFileHold() { closeNow(); }
    OldFileHold(const OldFileHold&) = delete;
    OldFileHold& operator=(const OldFileHold&) = delete;

    // After the file was replaced.
    void releaseAside()
    {
        if (m_fd < 0) {
            return;
        }
        try {
            std::thread([fd = m_fd] { ::close(fd); }).detach();
            m_fd = -1;
        } catch (const std::system_error&) {
            // No thread to be had: closed here, as before.
        }
    }

private:
    void closeNow()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

    int m_fd;
};

} // namespace

FileWriter::FileWriter(const QString& path) : m_file(path), m_path(path)
{
    openForWriting(m_file, m_path);
}

void FileWriter::write(std::string_view bytes)
{
    writeAll(m_file, m_path, bytes.data(), static_cast<qint64>(bytes.size()));
    m_written += static_cast<qint64>(bytes.size());
}

void FileWriter::commit()
{
    OldFileHold old(m_path);
    commitChecked(m_file, m_path, m_written);
    old.releaseAside();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    FileWriter file(path);
    file.write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    file.commit();
}

void copyFile(const QString& source, const QString& target)
{
    if (!isRegularFile(source)) {
        failRead(source, QStringLiteral("Not a regular file"));
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        failRead(source, reasonOf(in));
    }
    if (in.isSequential()) {
        failRead(source, QStringLiteral("Not a regular file"));
    }
    // Dropped without a commit when the source fails, which leaves the target as it was.
    FileWriter out(target);
    while (true) {
        const QByteArray piece = in.read(kPiece);
        if (in.error() != QFileDevice::NoError) {
            failRead(source, reasonOf(in));
        }
        if (piece.isEmpty()) {
            break;
        }
        out.write(std::string_view(piece.constData(), static_cast<std::size_t>(piece.size())));
    }
    out.commit();
}

void makeFolder(const QString& path)
{
    // From the deepest folder that exists down, each missing one made by its user for its user
    // alone: QDir::mkpath would give every one the umask's mode, and keeps no reason on failure.
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    while (!QFileInfo(existing).isDir() && existing != QDir::rootPath()) {
        missing.prepend(QFileInfo(existing).fileName());
        existing = QFileInfo(existing).absolutePath();
    }
    QString folder = existing;
    for (const QString& name : std::as_const(missing)) {
        folder = QDir(folder).filePath(name);
        const QByteArray encoded = QFile::encodeName(folder);
        if (::mkdir(encoded.constData(), S_IRWXU) != 0 && !(errno == EEXIST && QFileInfo(folder).isDir())) {
            const QString reason = qt_error_string(errno);
            throw FileError(QStringLiteral("Cannot create folder %1: %2").arg(path, reason), reason);
        }
        // A umask that takes the user's own bits away would leave a folder its user cannot fill.
        ::chmod(encoded.constData(), S_IRWXU);
    }
}

bool makeNewFolder(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (::mkdir(encoded.constData(), S_IRWXU) != 0) {
        const int error = errno;
        if (error == EEXIST) {
            return false;
        }
        const QString reason = qt_error_string(error);
        throw FileError(QStringLiteral("Cannot create folder %1: %2").arg(path, reason), reason);
    }
    ::chmod(encoded.constData(), S_IRWXU);
    return true;
}

void keepFolderPrivate(const QString& path)
{
    struct stat info = {};
    const QByteArray encoded = QFile::encodeName(path);
    if (::stat(encoded.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        return;
    }
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::chmod(encoded.constData(), (info.st_mode & ~(S_IRWXG | S_IRWXO)) & 07777);
    }
}

bool isRegularFile(const QString& path)
{
    return QFileInfo(path).isFile();
}

QByteArray readFile(const QString& path, qint64 limit)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        failRead(path, QStringLiteral("No such file or directory"));
    }
    if (!info.isFile()) {
        failRead(path, QStringLiteral("Not a regular file"));
    }
    const QString tooLarge = QStringLiteral("File too large (more than %1 MB)").arg(limit / (1024 * 1024));
    if (info.size() > limit) {
        failRead(path, tooLarge);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failRead(path, reasonOf(file));
    }
    // Replaced between the test and the open: a fifo or device is refused here as well.
    if (file.isSequential()) {
        failRead(path, QStringLiteral("Not a regular file"));
    }
    // In pieces straight into the result, so that a file that grew since the test still stops at
    // the limit. The spare bytes after the end let a parser that reads ahead of its input (simdjson
    // reads up to 64 bytes past it) take the bytes as they are instead of a padded copy.
    const qsizetype expected = info.size();
    QByteArray bytes;
    bytes.reserve(expected + kReadSpare);
    qsizetype used = 0;
    while (true) {
        // The room left before the expected end; at the end, a probe that stays within the spare
        // bytes, and pieces again only for a file that grew.
        const qsizetype room = used < expected ? std::min<qsizetype>(kPiece, expected - used)
                                               : (used == expected ? kReadSpare : kPiece);
        bytes.resize(used + room);
        const qint64 got = file.read(bytes.data() + used, room);
        if (got < 0 || file.error() != QFileDevice::NoError) {
            failRead(path, reasonOf(file));
        }
        if (got == 0) {
            break;
        }
        if (used + got > limit) {
            failRead(path, tooLarge);
        }
        used += static_cast<qsizetype>(got);
    }
    bytes.resize(used);
    return bytes;
}

QString failureReason(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const FileError& e) {
        return e.reason();
    } catch (...) {
        return describeError(std::current_exception());
    }
}

} // namespace qb::fileio
