#include "services/data_migration_service.h"

#include "utils/async.h"
#include "utils/file_io.h"
#include "utils/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <iterator>
#include <optional>
#include <vector>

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

// A folder's canonical path, ending in a slash, so that a prefix test matches whole names only.
QString canonicalFolder(const QString& folder)
{
    QString path = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty() || path.endsWith(QLatin1Char('/'))) {
        return path;
    }
    return path + QLatin1Char('/');
}

// Whether folder is inner itself or one of the folders above it.
bool isSameOrAncestor(const QString& folder, const QString& inner)
{
    const QString outer = canonicalFolder(folder);
    const QString target = canonicalFolder(inner);
    return !outer.isEmpty() && !target.isEmpty() && target.startsWith(outer);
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
        throw Error(QStringLiteral("Could not replace a link in the support folder"));
    }
    writeBytes(target, bytes);
}

// Copies what the target lacks; files already there are kept. Links are never followed. Returns the
// first folder left uncopied because the target has a link in its place, or nothing.
// A work list instead of a call per level: the old folder's depth is the user's, and a walk that
// runs out of stack would end every start the same way.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
std::optional<QString> copyDirectory(const QString& source, const QString& target)
{
    struct Pending
    {
        QString source;
        QString target;
        // Canonical paths, kept up to date by appending names: no link is ever entered, so each
        // child's is its parent's and its name, and no folder is resolved from the root again.
        QString canonicalSource;
        QString canonicalTarget;
    };
    makeFolder(target);
    std::optional<QString> leftBehind;
    std::vector<Pending> work;
    work.push_back({source, target, canonicalFolder(source), canonicalFolder(target)});
    while (!work.empty()) {
        const Pending folder = std::move(work.back());
        work.pop_back();
        makeFolder(folder.target);
        const QFileInfoList entries = QDir(folder.source).entryInfoList(kAllEntries, QDir::Name);
        std::vector<Pending> children;
        for (const QFileInfo& entry : entries) {
            if (isLink(entry)) {
                continue;
            }
            const QString to = QDir(folder.target).filePath(entry.fileName());
            if (entry.isDir()) {
                const QString canonicalEntry =
                    folder.canonicalSource.isEmpty()
                        ? QString()
                        : folder.canonicalSource + entry.fileName() + QLatin1Char('/');
                // A folder holding the target would be copied into itself without end.
                const bool holdsTarget = !canonicalEntry.isEmpty() && !folder.canonicalTarget.isEmpty() &&
                                         folder.canonicalTarget.startsWith(canonicalEntry);
                if (holdsTarget) {
                    continue;
                }
                if (isLink(QFileInfo(to))) {
                    if (!leftBehind) {
                        leftBehind = entry.filePath();
                    }
                    continue;
                }
                children.push_back({entry.filePath(), to, canonicalEntry,
                                    folder.canonicalTarget.isEmpty()
                                        ? QString()
                                        : folder.canonicalTarget + entry.fileName() + QLatin1Char('/')});
            } else if (entry.isFile() && !entryExists(to)) {
                // Whole or not at all, as every other write.
                fileio::copyFile(entry.filePath(), to);
            }
        }
        // Reversed, so that the subfolders are taken in name order.
        std::move(children.rbegin(), children.rend(), std::back_inserter(work));
    }
    return leftBehind;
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

// Deletes a folder tree; a link inside is removed as a link, never followed. Without a call per
// level, whatever the depth.
bool removeTree(const QString& path, QString* error)
{
    struct Pending
    {
        QString path;
        bool emptied = false;
    };
    std::vector<Pending> work{{path}};
    while (!work.empty()) {
        const QString folder = work.back().path;
        if (work.back().emptied) {
            if (!QDir().rmdir(folder)) {
                *error = QStringLiteral("could not remove one of its folders");
                return false;
            }
            work.pop_back();
            continue;
        }
        // Its subfolders go above it on the list, so it is removed once they are gone.
        work.back().emptied = true;
        const QFileInfoList entries = QDir(folder).entryInfoList(kAllEntries);
        for (const QFileInfo& entry : entries) {
            if (entry.isDir() && !isLink(entry)) {
                work.push_back({entry.filePath()});
            } else if (!QFile::remove(entry.filePath())) {
                *error = QStringLiteral("could not remove one of its files");
                return false;
            }
        }
    }
    return true;
}

void removeLegacyFolder(const QString& legacy, const QString& support)
{
    if (isSameOrAncestor(legacy, support)) {
        qbWarning(lcServices) << "⚠️ DataMigration: could not delete old directory: it is or holds the "
                                 "support folder";
        return;
    }
    QString error;
    if (!removeTree(legacy, &error)) {
        qbWarning(lcServices) << "⚠️ DataMigration: could not delete old directory: " << error;
        return;
    }
    qbInfo(lcServices) << "🗑️ DataMigration: deleted old directory";

    const QString parent = QFileInfo(legacy).absolutePath();
    const QDir parentDir(parent);
    if (!parentDir.exists() || !parentDir.isEmpty(kAllEntries) || isSameOrAncestor(parent, support)) {
        return;
    }
    if (QDir().rmdir(parent)) {
        qbInfo(lcServices) << "🗑️ DataMigration: removed its empty parent folder";
    } else {
        qbWarning(lcServices) << "⚠️ DataMigration: could not delete old directory: could not remove "
                                 "its empty parent folder";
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
    std::optional<QString> leftBehind;
    if (data.isDir() && !isLink(data)) {
        leftBehind = copyDirectory(data.filePath(), support);
    }

    const QString oldPanels = QDir(data.filePath()).filePath(kPanelFileName);
    if (entryExists(oldPanels)) {
        verifyCopy(oldPanels, QDir(support).filePath(kPanelFileName),
                   isLink(data) || isLink(QFileInfo(oldPanels)));
    }

    // Deleting the old folder now would lose what the copy had to leave there.
    if (leftBehind) {
        qbWarning(lcServices) << "⚠️ DataMigration: could not delete old directory: one of its folders "
                                 "was not copied, the support folder has a link in its place";
        return;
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
        qbWarning(lcServices) << "⚠️ DataMigration: old directory is a symbolic link, left alone";
    } else if (!legacy.isEmpty() && legacyInfo.isDir()) {
        qbInfo(lcServices) << "📦 DataMigration: old directory → support folder";
        try {
            migrate(legacy, support);
        } catch (const VerificationError& e) {
            qbWarning(lcServices) << "❌ DataMigration error: " << e.message();
        } catch (const fileio::FileError& e) {
            qbWarning(lcServices) << "❌ DataMigration error: could not copy into the support folder: "
                                  << e.reason();
            throw;
        } catch (const std::exception& e) {
            qbWarning(lcServices) << "❌ DataMigration error: " << logText(e);
            throw;
        }
    }
    writeSentinel(support);
}

} // namespace qb
