#pragma once

#include "utils/async.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <string_view>

namespace qb::fileio {

// Far above any real panel file, template, preference file or image (a file of 10,000 panels is
// about 100 MB), and far below what a link to /dev/zero would grow to.
inline constexpr qint64 kMaxReadBytes = 256LL * 1024 * 1024;

// A read or write that failed. message() names the file; reason() is the system's own text
// ("No space left on device"), short enough for a notice bar.
class FileError : public Error
{
public:
    FileError(const QString& message, QString reason) : Error(message), m_reason(std::move(reason)) {}
    QString reason() const { return m_reason; }

private:
    QString m_reason;
};

// Replaces the file at path with exactly these bytes, or throws FileError and leaves whatever was
// there before as it was. Every step is checked (open, write, flush, commit): QSaveFile alone
// reports success when its final flush failed, and then renames a short file over the old one.
void writeFile(const QString& path, const QByteArray& bytes);

// Replaces the file at path as writeFile does, with bytes handed over in pieces as they are made,
// so that a large file is never held whole in memory. Nothing replaces the old file before
// commit(); a write() or commit() that fails throws FileError, and a writer dropped without a
// commit (after a failed write, or an exception while the bytes were made) leaves the old file as
// it was and no temporary file beside it.
class FileWriter
{
public:
    explicit FileWriter(const QString& path);
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    void write(std::string_view bytes);
    void commit();

private:
    QSaveFile m_file;
    QString m_path;
    qint64 m_written = 0;
};

// Copies a regular file to target as writeFile writes, in pieces, so its size is not limited.
void copyFile(const QString& source, const QString& target);

// Every file written here is readable and writable by its user only (0600), whatever the umask
// or the mode of the file it replaces: the files hold clinical text.

// Creates the folder with its parents when missing, each made for its user alone (0700) whatever
// the umask; folders that exist keep their mode. Throws FileError with the system's reason.
void makeFolder(const QString& path);

// Creates exactly this folder, for its user alone, in a parent that exists: false when something
// of that name is there already, FileError with the system's reason for any other failure.
bool makeNewFolder(const QString& path);

// Takes group's and others' rights off a folder of the user's that has them (the support folder
// made by an older version under a umask of 022); leaves anything else alone.
void keepFolderPrivate(const QString& path);

// Whether path names a regular file (through links): not a folder, a fifo, a device or a socket.
bool isRegularFile(const QString& path);

// The whole content of a regular file of at most limit bytes; throws FileError for anything else,
// before reading, so a fifo never blocks and a link to a device never grows without end.
QByteArray readFile(const QString& path, qint64 limit = kMaxReadBytes);

// The reason of a failure that may be a FileError, else its text: what a notice bar shows.
QString failureReason(const std::exception_ptr& error);

} // namespace qb::fileio
