#include "services/data_migration_service.h"

#include "utils/async.h"
#include "utils/file_io.h"
#include "utils/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace qb {

namespace {

const QString kLegacyOrganisation = QStringLiteral("QuillbeamLabs");
const QString kLegacyPackage = QStringLiteral("quillbeam_desktop");
const QString kPanelFileName = QStringLiteral("panels.json");

constexpr QDir::Filters kAllEntries = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// Stops the migration before anything is deleted, but lets start-up go on.
class VerificationError : public Error
{
public:
    using Error::Error;
};

bool isLink(const QFileInfo& info)
{
    return info.isSymLink() || info.isJunction();
}

// Any entry at the path counts, a dangling link included.
bool entryExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || isLink(info);
}

// Whether folder is inner itself or one of the folders above it.
bool isSameOrAncestor(const QString& folder, const QString& inner)
{
    const QString outer = QFileInfo(folder).canonicalFilePath();
    const QString target = QFileInfo(inner).canonicalFilePath();
    if (outer.isEmpty() || target.isEmpty()) {
        return false;
    }
    const QString prefix = outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/');
    return target == outer || target.startsWith(prefix);
}

void makeFolder(const QString& folder)
{
    try {
        fileio::makeFolder(folder);
    } catch (const fileio::FileError& e) {
        throw fileio::FileError(QStringLiteral("Could not create folder %1: %2").arg(folder, e.reason()),
                                e.reason());
    }
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    fileio::writeFile(path, bytes);
}

// Replaces target with source's bytes, written whole or not at all.
void replaceFile(const QString& source, const QString& target)
{
    const QByteArray bytes = fileio::readFile(source);
    // A save file writes through a link to its target; replace the link itself instead.
    if (isLink(QFileInfo(target)) && !QFile::remove(target)) {
        throw Error(QStringLiteral("Could not replace %1").arg(target));
    }
    writeBytes(target, bytes);
}

// Copies what the target lacks; files already there are kept. Links are never followed.
void copyDirectory(const QString& source, const QString& target)
{
    makeFolder(target);
    const QFileInfoList entries = QDir(source).entryInfoList(kAllEntries, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (isLink(entry)) {
            continue;
        }
        const QString to = QDir(target).filePath(entry.fileName());
        if (entry.isDir()) {
            // A folder holding the target would be copied into itself without end.
            if (isSameOrAncestor(entry.filePath(), target) || isLink(QFileInfo(to))) {
                continue;
            }
            copyDirectory(entry.filePath(), to);
        } else if (entry.isFile() && !entryExists(to)) {
            // Whole or not at all, as every other write.
            fileio::copyFile(entry.filePath(), to);
        }
    }
}

bool sameBytes(QFile& a, QFile& b)
{
    constexpr qint64 chunk = 64 * 1024;
    while (true) {
        const QByteArray left = a.read(chunk);
        const QByteArray right = b.read(chunk);
        if (left != right) {
            return false;
        }
        if (left.isEmpty()) {
            return !a.error() && !b.error();
        }
    }
}

// The old panel file may only go once its copy holds the very same bytes.
void verifyCopy(const QString& oldPath, const QString& newPath, bool reachedThroughLink)
{
    const QFileInfo newInfo(newPath);
    if (!newInfo.isFile()) {
        throw VerificationError(QStringLiteral("panels.json was not found at new path after copy"));
    }
    if (reachedThroughLink) {
        throw VerificationError(
            QStringLiteral("panels.json in the old folder is a symbolic link and was not copied"));
    }
    const qint64 oldSize = QFileInfo(oldPath).size();
    if (oldSize != newInfo.size()) {
        throw VerificationError(
            QStringLiteral("panels.json size mismatch: old=%1 new=%2").arg(oldSize).arg(newInfo.size()));
    }
    QFile oldFile(oldPath);
    QFile newFile(newPath);
    if (!oldFile.open(QIODevice::ReadOnly) || !newFile.open(QIODevice::ReadOnly)) {
        throw VerificationError(QStringLiteral("panels.json could not be read to verify the copy"));
    }
    if (!sameBytes(oldFile, newFile)) {
        throw VerificationError(
            QStringLiteral("panels.json content mismatch: old and new differ (%1 bytes)").arg(oldSize));
    }
    qbInfo(lcServices) << "✅ DataMigration: panels.json verified (" << oldSize << " bytes)";
}

// Deletes a folder tree; a link inside is removed as a link, never followed.
bool removeTree(const QString& path, QString* error)
{
    const QFileInfoList entries = QDir(path).entryInfoList(kAllEntries);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !isLink(entry)) {
            if (!removeTree(entry.filePath(), error)) {
                return false;
            }
        } else if (!QFile::remove(entry.filePath())) {
            *error = QStringLiteral("could not remove %1").arg(entry.filePath());
            return false;
        }
    }
    if (!QDir().rmdir(path)) {
        *error = QStringLiteral("could not remove %1").arg(path);
        return false;
    }
    return true;
}

void removeLegacyFolder(const QString& legacy, const QString& support)
{
    if (isSameOrAncestor(legacy, support)) {
        qbWarning(lcServices) << "⚠️ DataMigration: could not delete old directory: " << legacy
                              << " is or holds the support folder " << support;
        return;
    }
    QString error;
    if (!removeTree(legacy, &error)) {
        qbWarning(lcServices) << "⚠️ DataMigration: could not delete old directory: " << error;
        return;
    }
    qbInfo(lcServices) << "🗑️ DataMigration: deleted old directory " << legacy;

    const QString parent = QFileInfo(legacy).absolutePath();
    const QDir parentDir(parent);
    if (!parentDir.exists() || !parentDir.isEmpty(kAllEntries) || isSameOrAncestor(parent, support)) {
        return;
    }
    if (QDir().rmdir(parent)) {
        qbInfo(lcServices) << "🗑️ DataMigration: removed empty parent " << parent;
    } else {
        qbWarning(lcServices) << "⚠️ DataMigration: could not delete old directory: could not remove "
                              << parent;
    }
}

void migrate(const QString& legacy, const QString& support)
{
    const QFileInfo preferences(
        QDir(legacy).filePath(QString::fromLatin1(DataMigrationService::preferencesFileName)));
    if (preferences.isFile() && !isLink(preferences)) {
        replaceFile(preferences.filePath(),
                    QDir(support).filePath(QString::fromLatin1(DataMigrationService::preferencesFileName)));
    }

    const QFileInfo data(
        QDir(legacy).filePath(QString::fromLatin1(DataMigrationService::legacyDataFolderName)));
    if (data.isDir() && !isLink(data)) {
        copyDirectory(data.filePath(), support);
    }

    const QString oldPanels = QDir(data.filePath()).filePath(kPanelFileName);
    if (entryExists(oldPanels)) {
        verifyCopy(oldPanels, QDir(support).filePath(kPanelFileName),
                   isLink(data) || isLink(QFileInfo(oldPanels)));
    }

    removeLegacyFolder(legacy, support);
}

void writeSentinel(const QString& support)
{
    writeBytes(QDir(support).filePath(QString::fromLatin1(DataMigrationService::markerFileName)),
               QByteArrayLiteral("complete"));
}

} // namespace

QString DataMigrationService::defaultSupportFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString DataMigrationService::defaultLegacyFolder()
{
    const QString root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (root.isEmpty()) {
        return {};
    }
    return QDir(root).filePath(kLegacyOrganisation + QLatin1Char('/') + kLegacyPackage);
}

void DataMigrationService::migrateIfNeeded()
{
    migrateIfNeeded(defaultSupportFolder(), defaultLegacyFolder());
}

void DataMigrationService::migrateIfNeeded(const QString& supportFolder, const QString& legacyFolder)
{
    const QString support = QDir::cleanPath(supportFolder);
    makeFolder(support);
    if (entryExists(QDir(support).filePath(QString::fromLatin1(markerFileName)))) {
        return;
    }

    const QString legacy = legacyFolder.isEmpty() ? QString() : QDir::cleanPath(legacyFolder);
    const QFileInfo legacyInfo(legacy);
    if (!legacy.isEmpty() && isLink(legacyInfo)) {
        qbWarning(lcServices) << "⚠️ DataMigration: old directory is a symbolic link, left alone: "
                              << legacy;
    } else if (!legacy.isEmpty() && legacyInfo.isDir()) {
        qbInfo(lcServices) << "📦 DataMigration: " << legacy << " → " << support;
        try {
            migrate(legacy, support);
        } catch (const VerificationError& e) {
            qbWarning(lcServices) << "❌ DataMigration error: " << e.message();
        } catch (const std::exception& e) {
            qbWarning(lcServices) << "❌ DataMigration error: " << e.what();
            throw;
        }
    }
    writeSentinel(support);
}

} // namespace qb
