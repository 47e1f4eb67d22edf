#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace qb::test {

// A real tmpfs of a few hundred KiB, mounted for the test's lifetime on a fresh folder, so that a
// full disk and a read-only folder are the kernel's own and not a simulation. Mounting needs root
// (or CAP_SYS_ADMIN); without it mounted() is false and skipReason() says why, for GTEST_SKIP.
class ScopedTmpfs
{
public:
    explicit ScopedTmpfs(qint64 bytes = 512 * 1024)
    {
        if (!m_mountPoint.isValid()) {
            m_skipReason = QStringLiteral("no temporary folder for the mount point");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (::mount("tmpfs", path().toLocal8Bit().constData(), "tmpfs", 0, options.constData()) != 0) {
            m_skipReason = QStringLiteral("mounting a tmpfs is not permitted here (%1); run as root")
                               .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~ScopedTmpfs()
    {
        if (m_mounted) {
            ::umount2(path().toLocal8Bit().constData(), MNT_DETACH);
        }
    }
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;

    bool mounted() const { return m_mounted; }
    QString skipReason() const { return m_skipReason; }
    QString path() const { return m_mountPoint.path(); }

    // Takes every free block with one filler file: afterwards a new file can still be made (tmpfs
    // has inodes to spare) but not one byte written to it, which is how a disk fills up in use.
    bool fill()
    {
        const QByteArray filler = QDir(path()).filePath(QStringLiteral(".filler")).toLocal8Bit();
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            return false;
        }
        char block[4096] = {};
        bool full = false;
        while (!full) {
            const ssize_t n = ::write(fd, block, sizeof block);
            if (n < 0) {
                full = errno == ENOSPC;
                break;
            }
        }
        // The last partial page, byte by byte.
        while (full && ::write(fd, block, 1) == 1) {
        }
        ::close(fd);
        return full;
    }

    // Remounts the file system read-only, as a write-protected drive is.
    bool makeReadOnly()
    {
        return ::mount("tmpfs", path().toLocal8Bit().constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) ==
               0;
    }

private:
    QTemporaryDir m_mountPoint;
    bool m_mounted = false;
    QString m_skipReason;
};

} // namespace qb::test
