#pragma once

#include "models/panel_definition.h"
#include "services/backup_interval.h"
#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace qb {

// Snapshots of the whole panel list, per-panel history, and which backup folder is in use.
// Holds no state: every operation takes the chosen folder and works the root out anew, so a
// chosen folder that becomes unusable falls back to the default and is used again once it works.
class BackupManager
{
public:
    // The process-wide manager, with "Backups" in the support folder as its default root.
    static BackupManager& instance();

    // A manager whose default root is the given folder; empty means "Backups" in the support
    // folder, looked up at each call.
    explicit BackupManager(QString defaultRoot = {});

    QString defaultRoot() const;

    // The chosen folder when it is set, not blank and writable (as given, untrimmed); else the
    // default root, created when missing. Throws qb::Error when the default root cannot be created.
    QString resolveRoot(const std::optional<QString>& chosenFolder) const;
    // True when a chosen folder is set, not blank, and fails the write test.
    bool isUsingFallback(const std::optional<QString>& chosenFolder) const;

    // The chosen folder straight from the preference store; nothing when absent or on any error.
    static std::optional<QString> readCustomFolderFromPrefs();

    // Writes a snapshot of the given panel objects and gives its folder. Labelled snapshots are
    // never automatic, so pruning never touches them. The snapshot is written into a hidden folder
    // beside the others and renamed into place when complete, so a process stopped midway leaves
    // no dated folder, only that hidden one.
    // A snapshot counts (for the due test and pruning) only when it holds its panel list.
    QString createSnapshot(const QList<json::Json>& panels, const std::optional<QString>& chosenFolder,
                           const std::optional<QString>& label = std::nullopt) const;

    bool isAutomaticSnapshotDue(bool autoBackupEnabled, BackupInterval interval,
                                const std::optional<QString>& chosenFolder) const;
    std::optional<QDateTime> newestAutomaticSnapshotTime(const std::optional<QString>& chosenFolder) const;

    // Keeps the newest `retain` automatic snapshots, each day's newest of the last 30 days and
    // each month's newest of the last year; deletes the other automatic snapshots.
    void pruneSnapshots(int retain, const std::optional<QString>& chosenFolder) const;

    // Writes one history version of a panel and keeps the 20 newest versions of its title.
    // Never fails: a problem is logged and its text given back (none when the copy was written),
    // so that the caller can say it.
    std::optional<QString> backupPanel(const PanelDefinition& panel,
                                       const std::optional<QString>& chosenFolder) const;

    // Writes one history version of a panel object under its title and keeps that title's 20
    // newest versions. Never fails, as backupPanel.
    std::optional<QString> backupPanelObject(const json::Json& panel, const QString& title,
                                             const std::optional<QString>& chosenFolder) const;

    // Removes what snapshots stopped midway left in ROOT's snapshot folder; the first load does so.
    void removeIncompleteSnapshots(const QString& root) const;

    // Called after each file of a snapshot is written: a seam for tests that stop the process
    // between two files.
    void setAfterSnapshotFile(std::function<void()> hook) { m_afterSnapshotFile = std::move(hook); }

    static constexpr int panelHistoryLimit = 20;

    // File names made from titles: no characters that Windows rejects, at most 200 UTF-16 units,
    // never empty or a reserved device name.
    static QString sanitizeFileName(const QString& name);
    // Local time as "2025-03-07 14-05-09".
    static QString formatTimestamp(const QDateTime& when);
    // The exact form formatTimestamp writes, back into local time; nothing for anything else.
    static std::optional<QDateTime> parseTimestamp(const QString& text);

private:
    QString resolveRootNow(const std::optional<QString>& chosenFolder) const;
    QList<QPair<QString, QDateTime>> automaticSnapshots(const std::optional<QString>& chosenFolder) const;
    void writeHistoryVersion(const json::Json& panel, const QString& title,
                             const std::optional<QString>& chosenFolder) const;

    void writeSnapshotFiles(const QString& folder, const QList<json::Json>& panels) const;
    void afterSnapshotFile() const;

    QString m_defaultRoot;
    std::function<void()> m_afterSnapshotFile;
};

} // namespace qb
