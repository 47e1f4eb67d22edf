/*
 * Loads, saves and preserves the panel file in the application's support folder. initialize must
 * run first, because it sets the folder and file paths that every other method reads. A load reads
 * the file through the replaceable reader. A read that reports a lock is tried once more after 300
 * ms, and every other result goes through finishLoad. finishLoad turns unreadable or partly
 * skipped content into a timestamped copy under the caller's backup folder. Saves stream the
 * encoded panels into a file writer that is committed at the end.
 */
#include "services/storage_service.h"

#include "services/panels_file.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/file_io.h"
#include "utils/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <chrono>

namespace qb {

using json::Json;

PanelsFileReader::Result QFilePanelsFileReader::read(const QString& path)
{
    try {
        // locked is false in both branches, so loadPanels never waits and retries a read made by
        // this reader; a failure carries only its reason into the load's warning.
        return {fileio::readFile(path), false, {}};
    } catch (const fileio::FileError& e) {
        return {std::nullopt, false, e.reason()};
    }
}

StorageService& StorageService::instance()
{
    // Built on the first call with the default reader; the language runs that construction once
    // even when several threads call.
    static StorageService service;
    return service;
}

StorageService::StorageService(std::unique_ptr<PanelsFileReader> reader)
    : m_reader(reader ? std::move(reader) : std::make_unique<QFilePanelsFileReader>())
{}

void StorageService::setReader(std::unique_ptr<PanelsFileReader> reader)
{
    // A null reader falls back to the QFile reader, so m_reader is never null and no read call
    // checks it.
    m_reader = reader ? std::move(reader) : std::make_unique<QFilePanelsFileReader>();
}

void StorageService::initialize()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty()) {
        throw Error(QStringLiteral("No application data folder"));
    }
    try {
        fileio::makeFolder(dir);
    } catch (const fileio::FileError& e) {
        throw fileio::FileError(QStringLiteral("Cannot create the support folder: ") + e.reason(),
                                e.reason());
    }
    // Made by an older version, or by hand, under the umask's mode: another user of the machine
    // could then read every panel.
    fileio::keepFolderPrivate(dir);
    // Set only after the folder exists and its mode is fixed; before initialize both paths are
    // empty.
    m_appDirectory = dir;
    m_panelsFile = QDir(dir).filePath(QStringLiteral("panels.json"));
}

QString StorageService::defaultBackupsDirectoryPath() const
{
    return QDir(m_appDirectory).filePath(QStringLiteral("Backups"));
}

QFuture<PanelsLoadResult> StorageService::loadPanels(const QString& backupRoot)
{
    if (std::optional<PanelsLoadResult> result = loadPanelsAtOnce(backupRoot)) {
        return readyFuture(std::move(*result));
    }
    // Another program (a sync client, a virus scanner) holds the file for a moment.
    return Scheduler::current().delay(std::chrono::milliseconds(300)).then(uiContext(), [this, backupRoot] {
        // The second read is finished whatever it gives, locked or not, so a load waits for at
        // most one delay.
        return finishLoad(m_reader->read(m_panelsFile), backupRoot);
    });
}

std::optional<PanelsLoadResult> StorageService::loadPanelsAtOnce(const QString& backupRoot)
{
    if (!QFileInfo::exists(m_panelsFile)) {
        // A missing file is its own outcome, with no backup copy and no warning.
        return PanelsLoadResult{std::nullopt, PanelsLoadOutcome::noFile, {}};
    }
    const PanelsFileReader::Result first = m_reader->read(m_panelsFile);
    // Only a failed read flagged as locked defers; returning none tells loadPanels to wait and
    // read again.
    if (!first.bytes && first.locked) {
        return std::nullopt;
    }
    return finishLoad(first, backupRoot);
}

PanelsLoadResult StorageService::finishLoad(const PanelsFileReader::Result& read, const QString& backupRoot)
{
    if (!read.bytes) {
        qbWarning(lcServices) << "Error reading the panel file: " << read.error;
        return failedLoad(backupRoot);
    }
    PanelsFile::Contents contents;
    try {
        contents = PanelsFile::decode(*read.bytes);
    } catch (const std::exception& e) {
        qbWarning(lcServices) << "Cannot read " << readFailure("the panel file", e);
        return failedLoad(backupRoot);
    }
    // Elements present but none decoded counts as a failure, not an empty load: 3 elements all
    // skipped gives loadFailed with a copy, while 0 elements loads an empty list.
    if (contents.elementCount > 0 && contents.panels.isEmpty()) {
        return failedLoad(backupRoot);
    }
    PanelsLoadResult result{std::nullopt, PanelsLoadOutcome::loaded, std::move(contents.panels)};
    if (contents.skippedCount > 0) {
        // The next save drops the skipped entries; the copy keeps them.
        result.emergencyBackupPath = preserveUnreadableFile(backupRoot);
    }
    return result;
}

PanelsLoadResult StorageService::failedLoad(const QString& backupRoot)
{
    // A copy is attempted on every failed load, including a failed read; when copying fails too,
    // the path is none.
    return {preserveUnreadableFile(backupRoot), PanelsLoadOutcome::loadFailed, {}};
}

std::optional<QString> StorageService::preserveUnreadableFile(const QString& backupRoot)
{
    try {
        fileio::makeFolder(backupRoot);
    } catch (const fileio::FileError& e) {
        qbWarning(lcServices)
            << "Failed to preserve the unreadable panel file: cannot create the backup folder: "
            << e.reason();
        return std::nullopt;
    }
    // QDateTime has millisecond precision, so the microsecond digits (zero) are never written.
    const QString stamp =
        Clock::current().now().toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH-mm-ss.zzz"));
    const QString target = QDir(backupRoot).filePath(QStringLiteral("panels_emergency_") + stamp + ".json");
    try {
        // Never a short copy: on failure there is none.
        fileio::copyFile(m_panelsFile, target);
    } catch (const fileio::FileError& e) {
        qbWarning(lcServices) << "Failed to preserve the unreadable panel file: " << e.reason();
        return std::nullopt;
    }
    return target;
}

void StorageService::savePanels(const QList<PanelDefinition>& panels)
{
    try {
        // A crash or a full disk mid-write must not destroy the only copy.
        fileio::FileWriter file(m_panelsFile);
        // encode hands each piece to the writer as it is produced, so the whole file is never held
        // as one buffer here.
        PanelsFile::encode(panels, [&file](std::string_view piece) { file.write(piece); });
        file.commit();
    } catch (const Error& e) {
        qbWarning(lcServices) << "Error saving the panel file: " << logText(e);
        // A qb::Error passes unchanged; any other std::exception below becomes qb::Error with its
        // message, so callers catch one type.
        throw;
    } catch (const std::exception& e) {
        qbWarning(lcServices) << "Error saving the panel file: " << logText(e);
        throw Error(QString::fromUtf8(e.what()));
    }
}

std::optional<QList<Json>> StorageService::readPanelsFileMaps()
{
    if (!QFileInfo::exists(m_panelsFile)) {
        return std::nullopt;
    }
    // Unlike the load, a locked file is not retried and no copy is made; every failure gives none.
    const PanelsFileReader::Result read = m_reader->read(m_panelsFile);
    if (!read.bytes) {
        qbWarning(lcServices) << "Could not read the panel file for backup: " << read.error;
        return std::nullopt;
    }
    try {
        return PanelsFile::decodeObjects(*read.bytes);
    } catch (const std::exception& e) {
        qbWarning(lcServices) << "Could not read for backup " << readFailure("the panel file", e);
        return std::nullopt;
    }
}

} // namespace qb
