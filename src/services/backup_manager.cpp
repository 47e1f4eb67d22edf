/*
 * Keeps backups of panels as folders and files under a backup root, which is the chosen folder
 * when a probe file can be written and removed there, and otherwise the default folder. A snapshot
 * writes the whole panel list and one file per panel into a hidden folder under Snapshots, then
 * renames it to a local timestamp so it appears whole or not at all. A single panel's save adds a
 * timestamped version under Panels/<title> and trims that folder to the newest versions. Automatic
 * snapshots are found again by parsing folder names back into times, which drives both the due
 * check and the day and month thinning of old ones.
 */
#include "services/backup_manager.h"

#include "services/preference_keys.h"
#include "services/preference_store.h"
#include "services/storage_service.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/file_io.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace qb {

namespace {

const QString kSnapshotsFolder = QStringLiteral("Snapshots");
const QString kPanelsFolder = QStringLiteral("Panels");
const QString kHistorySuffix = QStringLiteral(".backup.pnx");
const QString kSnapshotList = QStringLiteral("panels.json");
const QString kWriteTestFile = QStringLiteral(".quillbeam_write_test");
// The length of the "yyyy-MM-dd HH-mm-ss" text that formatTimestamp writes; prunePanelHistory cuts
// history file names at it.
constexpr int kTimestampLength = 19;
// Far more than any real folder holds; stops a loop on a folder that refuses every name.
constexpr int kMaxUniqueAttempts = 100000;

// An absent folder and one of only spaces both mean no choice, so the default root is used.
bool isBlank(const std::optional<QString>& folder)
{
    return !folder || folder->trimmed().isEmpty();
}

// Creates the folder when needed and proves a file can be written and removed in it. A relative
// path (only a hand-edited preference file holds one) would name a folder under whatever the
// working folder is at the time, so it is never taken.
bool isWritable(const QString& folder)
{
    if (QDir::isRelativePath(folder)) {
        return false;
    }
    try {
        fileio::makeFolder(folder);
    } catch (const fileio::FileError&) {
        return false;
    }
    const QString probe = QDir(folder).filePath(kWriteTestFile);
    try {
        fileio::writeFile(probe, QByteArrayLiteral("ok"));
    } catch (const fileio::FileError&) {
        return false;
    }
    // The probe must also be removable: a folder that takes writes but refuses the delete counts
    // as unwritable.
    return QFile::remove(probe);
}

void writeJsonFile(const QString& path, const json::Json& value)
{
    fileio::writeFile(path, json::dump(value));
}

void makePath(const QString& folder)
{
    fileio::makeFolder(folder);
}

// Where a snapshot is written before it is complete: a hidden folder beside the others, whose
// name never parses as a snapshot's. Renamed into place once every file is in it.
const QString kIncompletePrefix = QStringLiteral(".incomplete-");

// The name carries the process id and a counter, such as ".incomplete-<pid>-1", then "-2" while
// the first is taken; makeFolder throws if the folder cannot be made.
QString createIncompleteDirectory(const QString& parent)
{
    const QDir dir(parent);
    for (int n = 1; n < kMaxUniqueAttempts; ++n) {
        const QString candidate = kIncompletePrefix + QString::number(QCoreApplication::applicationPid()) +
                                  QLatin1Char('-') + QString::number(n);
        if (dir.exists(candidate)) {
            continue;
        }
        QString path = dir.filePath(candidate);
        fileio::makeFolder(path);
        return path;
    }
    throw Error(QStringLiteral("No free folder name for a snapshot"));
}

// Moves the complete snapshot to the name itself, then "name 2", "name 3", ... whichever is
// free, and gives its path. A rename is whole: a snapshot is in place with all its files or not
// at all.
QString moveIntoPlace(const QString& incomplete, const QString& parent, const QString& name)
{
    QDir dir(parent);
    for (int n = 1; n < kMaxUniqueAttempts; ++n) {
        // The first try is the name itself, the second "name 2", the third "name 3".
        const QString candidate = n == 1 ? name : QString(name + QLatin1Char(' ') + QString::number(n));
        if (dir.exists(candidate)) {
            continue;
        }
        QString target = dir.filePath(candidate);
        // Cleared so that the errno read after a failed rename is the one this rename set.
        errno = 0;
        if (std::rename(QFile::encodeName(incomplete).constData(), QFile::encodeName(target).constData()) ==
            0) {
            return target;
        }
        const int error = errno;
        // Taken in the meantime (a back-up-now beside a save): the next name.
        if (error == EEXIST || error == ENOTEMPTY) {
            continue;
        }
        const QString reason = qt_error_string(error);
        throw fileio::FileError(
            QStringLiteral("Cannot move the snapshot into place as %1: %2").arg(target, reason), reason);
    }
    throw Error(QStringLiteral("No free folder name in the backup folder"));
}

QString createUniqueHistoryFile(const QString& folder, const QString& stamp)
{
    QDir dir(folder);
    for (int n = 1; n < kMaxUniqueAttempts; ++n) {
        // A timestamp has only one second of resolution, so a second save in the same second
        // becomes "<stamp> 2.backup.pnx"; prunePanelHistory reads that number back as the
        // version's order.
        const QString candidate =
            n == 1 ? QString(stamp + kHistorySuffix)
                   : QString(stamp + QLatin1Char(' ') + QString::number(n) + kHistorySuffix);
        // Only finds a free name; the file is created by the write that follows.
        if (!dir.exists(candidate)) {
            return dir.filePath(candidate);
        }
    }
    throw Error(QStringLiteral("No free file name in a panel's history folder"));
}

// A title that is not a string is written as its JSON text, so the number 42 gives "42"; a missing
// or null title gives an empty text, which sanitizeFileName turns into "Untitled".
QString titleText(const json::Json& panel)
{
    if (!panel.is_object()) {
        return {};
    }
    const auto it = panel.find("title");
    if (it == panel.end() || it->is_null()) {
        return {};
    }
    if (it->is_string()) {
        return json::toQt(it->get_ref<const std::string&>());
    }
    return json::toQt(it->dump());
}

// Keeps a folder's 20 newest history versions; files of any other kind are left alone.
void prunePanelHistory(const QString& folder)
{
    struct Version
    {
        QString path;
        QDateTime time;
        int sequence;
    };
    QList<Version> versions;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& info : files) {
        const QString name = info.fileName();
        // Skips names too short to hold both the timestamp and the suffix.
        if (!name.endsWith(kHistorySuffix) || name.size() < kTimestampLength + kHistorySuffix.size()) {
            continue;
        }
        const auto time = BackupManager::parseTimestamp(name.left(kTimestampLength));
        if (!time) {
            continue;
        }
        // The text between timestamp and suffix: " 2" trims to 2, and the empty text of a first
        // version fails toInt and counts as 1.
        const QString rest =
            name.mid(kTimestampLength, name.size() - kTimestampLength - kHistorySuffix.size()).trimmed();
        bool isNumber = false;
        const int sequence = rest.toInt(&isNumber);
        versions.append({info.filePath(), *time, isNumber ? sequence : 1});
    }
    // Newest first, and within one second the higher number first, so every index from
    // panelHistoryLimit onward is an older version.
    std::stable_sort(versions.begin(), versions.end(), [](const Version& a, const Version& b) {
        if (a.time != b.time) {
            return a.time > b.time;
        }
        return a.sequence > b.sequence;
    });
    // The first removal that fails throws and stops the trimming; the new version has already been
    // written by then.
    for (qsizetype i = BackupManager::panelHistoryLimit; i < versions.size(); ++i) {
        if (!QFile::remove(versions[i].path)) {
            throw Error(QStringLiteral("Cannot delete an old version of a panel"));
        }
    }
}

} // namespace

BackupManager& BackupManager::instance()
{
    static BackupManager manager;
    return manager;
}

BackupManager::BackupManager(QString defaultRoot) : m_defaultRoot(std::move(defaultRoot)) {}

// The folder given to the constructor comes first, then the storage service's path once its app
// directory is known.
QString BackupManager::defaultRoot() const
{
    if (!m_defaultRoot.isEmpty()) {
        return m_defaultRoot;
    }
    const StorageService& storage = StorageService::instance();
    if (!storage.appDirectory().isEmpty()) {
        return storage.defaultBackupsDirectoryPath();
    }
    // Before the storage start-up (and in tests that skip it) the same folder, looked up here.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Backups");
}

// Probes the chosen folder on every call, so each call writes and removes a file there; the
// default folder is created when used and throws a FileError if it cannot be.
QString BackupManager::resolveRootNow(const std::optional<QString>& chosenFolder) const
{
    if (!isBlank(chosenFolder)) {
        if (isWritable(*chosenFolder)) {
            return *chosenFolder;
        }
        qbWarning(lcServices) << "The chosen backup folder is unavailable, using the default one";
    }
    QString fallback = defaultRoot();
    makePath(fallback);
    return fallback;
}

QString BackupManager::resolveRoot(const std::optional<QString>& chosenFolder) const
{
    return resolveRootNow(chosenFolder);
}

// True only when a folder was chosen and fails the probe: no choice at all is not a fallback.
bool BackupManager::isUsingFallback(const std::optional<QString>& chosenFolder) const
{
    return !isBlank(chosenFolder) && !isWritable(*chosenFolder);
}

// Any failure while reading the preference counts as no choice, so the default root is used.
std::optional<QString> BackupManager::readCustomFolderFromPrefs()
{
    try {
        return PreferenceStore::instance()->stringValue(PreferenceKeys::customBackupFolder);
    } catch (...) {
        return std::nullopt;
    }
}

QString BackupManager::createSnapshot(const QList<json::Json>& panels,
                                      const std::optional<QString>& chosenFolder,
                                      const std::optional<QString>& label) const
{
    const QString snapshots = QDir(resolveRootNow(chosenFolder)).filePath(kSnapshotsFolder);
    makePath(snapshots);
    // A label makes the name "<stamp> (label)", which parseTimestamp rejects as a whole, so
    // labelled snapshots never count as automatic and are never pruned; the same holds for a
    // "<stamp> 2" made by a name clash.
    QString name = formatTimestamp(Clock::current().now());
    if (label) {
        name += QStringLiteral(" (") + *label + QLatin1Char(')');
    }
    // The hidden folder sits in the same Snapshots folder as its final name, so moveIntoPlace only
    // renames it within one folder.
    const QString incomplete = createIncompleteDirectory(snapshots);
    try {
        writeSnapshotFiles(incomplete, panels);
        return moveIntoPlace(incomplete, snapshots, name);
    } catch (...) {
        // A snapshot without its panel list would pass for one that holds nothing.
        QDir(incomplete).removeRecursively();
        // The error goes on to the caller once the half-written folder is gone.
        throw;
    }
}

void BackupManager::writeSnapshotFiles(const QString& folder, const QList<json::Json>& panels) const
{
    // The panel list is written first: any snapshot that reaches its final name holds the complete
    // list, and the per-panel files are extras.
    json::Json list = json::Json::array();
    for (const json::Json& panel : panels) {
        list.push_back(panel);
    }
    writeJsonFile(QDir(folder).filePath(kSnapshotList), list);
    afterSnapshotFile();

    try {
        const QString panelsFolder = QDir(folder).filePath(kPanelsFolder);
        makePath(panelsFolder);
        QSet<QString> used;
        // Each name remembers the number it stopped at, so thousands of panels of one title cost
        // a step each, not a count from 2 for every one of them.
        QHash<QString, int> nextNumber;
        for (const json::Json& panel : panels) {
            // Names are compared lower-cased, so titles "Notes", "Notes" and "notes" give the
            // files "Notes", "Notes 2" and "notes 3": the third starts at the 3 the second left
            // under the key "notes".
            const QString base = sanitizeFileName(titleText(panel));
            const QString key = base.toLower();
            QString fileName = base;
            int n = nextNumber.value(key, 2);
            while (used.contains(fileName.toLower())) {
                fileName = base + QLatin1Char(' ') + QString::number(n++);
            }
            if (fileName != base) {
                nextNumber.insert(key, n);
            }
            used.insert(fileName.toLower());
            writeJsonFile(QDir(panelsFolder).filePath(fileName + QStringLiteral(".pnx")), panel);
            afterSnapshotFile();
        }
    } catch (const std::exception& e) {
        // The panel list is whole; the snapshot keeps it and the panel files written so far.
        qbWarning(lcServices) << "Snapshot per-panel files incomplete: " << logText(e);
    }
}

// A hook called after each file of a snapshot is written; nothing happens when it is unset.
void BackupManager::afterSnapshotFile() const
{
    if (m_afterSnapshotFile) {
        m_afterSnapshotFile();
    }
}

// Matches the prefix with any process id and counter, so folders left by earlier runs are found as
// well.
void BackupManager::removeIncompleteSnapshots(const QString& root) const
{
    const QDir snapshots(QDir(root).filePath(kSnapshotsFolder));
    // Hidden is needed because the names begin with a dot.
    const QFileInfoList entries = snapshots.entryInfoList({kIncompletePrefix + QLatin1Char('*')},
                                                          QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        // What a process stopped in the middle of a snapshot left; never a link.
        if (!entry.isSymLink() && !QDir(entry.filePath()).removeRecursively()) {
            qbWarning(lcServices) << "Cannot remove an incomplete snapshot";
        }
    }
}

// Resolves the root as every other call does, so it may create the default folder; gives each
// snapshot's path and time, newest first.
QList<QPair<QString, QDateTime>>
BackupManager::automaticSnapshots(const std::optional<QString>& chosenFolder) const
{
    QList<QPair<QString, QDateTime>> result;
    const QDir snapshots(QDir(resolveRootNow(chosenFolder)).filePath(kSnapshotsFolder));
    if (!snapshots.exists()) {
        return result;
    }
    // A link is never one of our snapshots: pruning it would delete whatever it points at.
    const QFileInfoList entries =
        snapshots.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink()) {
            continue;
        }
        // Only a snapshot that holds its panel list counts: an empty dated folder is none.
        const auto time = parseTimestamp(entry.fileName());
        if (time && QFileInfo(QDir(entry.filePath()).filePath(kSnapshotList)).isFile()) {
            result.append({entry.filePath(), *time});
        }
    }
    // A stable sort: snapshots with the same time keep the order the listing gave them.
    std::stable_sort(result.begin(), result.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return result;
}

std::optional<QDateTime>
BackupManager::newestAutomaticSnapshotTime(const std::optional<QString>& chosenFolder) const
{
    const auto snapshots = automaticSnapshots(chosenFolder);
    return snapshots.isEmpty() ? std::optional<QDateTime>()
                               : std::optional<QDateTime>(snapshots.first().second);
}

bool BackupManager::isAutomaticSnapshotDue(bool autoBackupEnabled, BackupInterval interval,
                                           const std::optional<QString>& chosenFolder) const
{
    // Disabled backups and the manual interval, which has no wait, are never due.
    const auto wait = interval.interval();
    if (!autoBackupEnabled || !wait) {
        return false;
    }
    const auto snapshots = automaticSnapshots(chosenFolder);
    // With no automatic snapshot yet, one is due at once.
    if (snapshots.isEmpty()) {
        return true;
    }
    // For daily the wait is 86400 seconds, so a snapshot is due once 86,400,000 ms have passed
    // since the newest one.
    const qint64 elapsedMs = snapshots.first().second.msecsTo(Clock::current().now());
    return elapsedMs >= static_cast<qint64>(wait->count()) * 1000;
}

// Walks the snapshots newest first; one is kept if it is among the first retain, the newest of its
// day within the last 30 days (2592000 seconds), or the newest of its month since midnight a year
// ago. With retain 3 and ten snapshots from today, the first three stay and the other seven are
// deleted, because their day and month were already seen.
void BackupManager::pruneSnapshots(int retain, const std::optional<QString>& chosenFolder) const
{
    try {
        const auto snapshots = automaticSnapshots(chosenFolder);
        const QDateTime now = Clock::current().now().toLocalTime();
        const QDateTime dayLimit = now.addSecs(-2592000);
        const QDateTime monthLimit(now.date().addYears(-1), QTime(0, 0));
        QSet<QDate> days;
        QSet<int> months;
        QStringList doomed;
        for (qsizetype i = 0; i < snapshots.size(); ++i) {
            const QDateTime& time = snapshots[i].second;
            const QDate day = time.date();
            // The year times 12 plus the month gives each month its own number.
            const int month = day.year() * 12 + day.month();
            bool keep = i < retain;
            if (time > dayLimit && !days.contains(day)) {
                keep = true;
            }
            if (time > monthLimit && !months.contains(month)) {
                keep = true;
            }
            // Every snapshot marks its day and month, kept or not, so only the newest of each can
            // earn a keep by date.
            days.insert(day);
            months.insert(month);
            if (!keep) {
                doomed.append(snapshots[i].first);
            }
        }
        // Deletes only after the whole walk; the first folder that cannot be removed stops the
        // rest.
        for (const QString& folder : doomed) {
            if (!QDir(folder).removeRecursively()) {
                throw Error(QStringLiteral("Cannot delete an old snapshot"));
            }
        }
    } catch (const std::exception& e) {
        // Failures are only logged: pruning never passes a std::exception on to its caller.
        qbWarning(lcServices) << "Error pruning snapshots: " << logText(e);
    }
}

void BackupManager::writeHistoryVersion(const json::Json& panel, const QString& title,
                                        const std::optional<QString>& chosenFolder) const
{
    // The sanitised title makes one folder name per panel under Panels.
    const QString folder =
        QDir(QDir(resolveRootNow(chosenFolder)).filePath(kPanelsFolder)).filePath(sanitizeFileName(title));
    makePath(folder);
    writeJsonFile(createUniqueHistoryFile(folder, formatTimestamp(Clock::current().now())), panel);
    // Trims only after the write, so the new version is counted among those kept; any failure here
    // throws.
    prunePanelHistory(folder);
}

std::optional<QString> BackupManager::backupPanelObject(const json::Json& panel, const QString& title,
                                                        const std::optional<QString>& chosenFolder) const
{
    try {
        writeHistoryVersion(panel, title, chosenFolder);
    } catch (const std::exception& e) {
        qbWarning(lcServices) << "Error backing up a panel: " << logText(e);
        // Gives the error text to show, and nothing on success.
        return QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

std::optional<QString> BackupManager::backupPanel(const PanelDefinition& panel,
                                                  const std::optional<QString>& chosenFolder) const
{
    json::Json object;
    try {
        // A panel that cannot become JSON is reported the same way as a failed write.
        object = panel.toJson();
    } catch (const std::exception& e) {
        qbWarning(lcServices) << "Error backing up a panel: " << logText(e);
        return QString::fromUtf8(e.what());
    }
    return backupPanelObject(object, panel.title(), chosenFolder);
}

QString BackupManager::sanitizeFileName(const QString& name)
{
    static const QString forbidden = QStringLiteral(":/\\?%*|\"<>");
    QString result = name;
    for (QChar& c : result) {
        // Control characters below 0x20 and the listed ones become underscores, so "a/b:c" gives
        // "a_b_c".
        if (c.unicode() < 0x20 || forbidden.contains(c)) {
            c = QLatin1Char('_');
        }
    }
    result = result.trimmed();
    // The limit counts UTF-16 units, not characters.
    constexpr qsizetype maxLength = 200;
    if (result.size() > maxLength) {
        // Never keep half of a surrogate pair.
        const bool splitsPair = result.at(maxLength - 1).isHighSurrogate();
        result.truncate(splitsPair ? maxLength - 1 : maxLength);
    }
    qsizetype end = result.size();
    // Trailing dots and spaces are stripped, so "Report. ." becomes "Report".
    while (end > 0 && (result.at(end - 1) == QLatin1Char('.') || result.at(end - 1) == QLatin1Char(' '))) {
        --end;
    }
    result.truncate(end);
    if (result.isEmpty()) {
        return QStringLiteral("Untitled");
    }
    // Device names that Windows refuses as file names, with or without an extension: "con.txt"
    // becomes "_con.txt".
    static const QRegularExpression reserved(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?\\z"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    if (reserved.match(result).hasMatch()) {
        result.prepend(QLatin1Char('_'));
    }
    return result;
}

QString BackupManager::formatTimestamp(const QDateTime& when)
{
    // Local time to the second, 19 characters, in the one format parseTimestamp accepts.
    return when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
}

std::optional<QDateTime> BackupManager::parseTimestamp(const QString& text)
{
    static const QRegularExpression pattern(
        // \z, not $: a trailing line break is not part of a folder name that matches.
        QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2}) ([0-9]{2})-([0-9]{2})-([0-9]{2})\\z"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // The pattern only checks for digits; QDate and QTime reject values such as month 13 or hour
    // 24, which then give nothing.
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    // Read as local time, the zone formatTimestamp wrote it in.
    return QDateTime(date, time);
}

} // namespace qb
