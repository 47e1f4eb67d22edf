#pragma once

#include "models/panel_definition.h"
#include "utils/json.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace qb {

enum class PanelsLoadOutcome
{
    loaded,
    noFile,
    loadFailed
};

struct PanelsLoadResult
{
    // Set when the file on disk was copied aside because (part of) it could not be read.
    std::optional<QString> emergencyBackupPath;
    PanelsLoadOutcome outcome = PanelsLoadOutcome::noFile;
    // Empty unless the outcome is loaded.
    QList<PanelDefinition> panels;
};

// Reads the panel file's bytes. A seam so that a file locked by another program (which
// happens on Windows, never here) can be simulated.
class PanelsFileReader
{
public:
    struct Result
    {
        std::optional<QByteArray> bytes;
        // Another program holds the file; worth one more try after a short wait.
        bool locked = false;
        QString error;
    };

    virtual ~PanelsFileReader() = default;
    virtual Result read(const QString& path) = 0;
};

// QFile; Linux has no mandatory file locks, so it never reports one.
class QFilePanelsFileReader final : public PanelsFileReader
{
public:
    Result read(const QString& path) override;
};

// Owns the support folder and "panels.json" in it. The operations run on the calling
// (user-interface) thread and are done on return, except the load, whose one retry of a locked
// file waits.
class StorageService
{
public:
    static StorageService& instance();

    explicit StorageService(std::unique_ptr<PanelsFileReader> reader = nullptr);

    // Resolves and creates the support folder; throws qb::Error when it cannot.
    void initialize();

    // Never fails: every problem is an outcome. Unreadable content is copied into backupRoot first.
    QFuture<PanelsLoadResult> loadPanels(const QString& backupRoot);
    // The same load when it can end at once, without the event loop and so on any thread: none
    // when another program holds the file, which loadPanels waits for and reads again.
    std::optional<PanelsLoadResult> loadPanelsAtOnce(const QString& backupRoot);

    // Writes the whole panel file atomically; throws qb::Error.
    void savePanels(const QList<PanelDefinition>& panels);

    // The panel objects now on disk, as they are; none when missing or unreadable.
    std::optional<QList<json::Json>> readPanelsFileMaps();

    QString defaultBackupsDirectoryPath() const;
    QString appDirectory() const { return m_appDirectory; }
    QString panelsFilePath() const { return m_panelsFile; }

    void setReader(std::unique_ptr<PanelsFileReader> reader);

    // Copies the panel file as it is into backupRoot; gives the copy's path, or none when no
    // copy could be made.
    std::optional<QString> preserveUnreadableFile(const QString& backupRoot);

private:
    PanelsLoadResult finishLoad(const PanelsFileReader::Result& read, const QString& backupRoot);
    PanelsLoadResult failedLoad(const QString& backupRoot);

    std::unique_ptr<PanelsFileReader> m_reader;
    QString m_appDirectory;
    QString m_panelsFile;
};

} // namespace qb
