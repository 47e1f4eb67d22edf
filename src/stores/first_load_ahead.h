#pragma once

#include "models/panel_definition.h"
#include "services/storage_service.h"

#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace qb {

class BackupManager;

// The panel store's first load reads the panel file, and on a first start reads the default panels
// and writes them, a synced write, all before the window can show. Start-up's data thread
// (src/main) does that work ahead, while the application connects to the display, before the
// store exists; the store's first load then takes the outcome as its own and neither reads nor
// writes again. Each outcome is kept until taken, and taken once.

// The panel file's load as StorageService::loadPanelsAtOnce gave it.
void keepPanelsReadAhead(PanelsLoadResult result);
std::optional<PanelsLoadResult> takePanelsReadAhead();

// A missing panel file: the default panels as read, and the outcome of their write.
struct DefaultPanelsWrittenAhead
{
    QList<PanelDefinition> panels;
    // What the write threw, or none.
    std::exception_ptr writeError;
};

// The default panels in FOLDER, in their fixed order, leaving out (and logging) those that cannot
// be read; the welcome panel when none can.
QList<PanelDefinition> readDefaultPanels(const QString& folder);

// Reads the default panels from FOLDER and writes them with WRITE; what the write threw is kept
// in the outcome.
DefaultPanelsWrittenAhead
readAndWriteDefaultPanels(const QString& folder,
                          const std::function<void(const QList<PanelDefinition>&)>& write);

// readAndWriteDefaultPanels, with the outcome kept for the store's first load. Only for a panel file found
// missing; on any thread, before the store exists.
void writeDefaultPanelsAhead(const QString& folder,
                             const std::function<void(const QList<PanelDefinition>&)>& write);

// The backup root the first load uses for emergency copies, as resolved for it: the folder, or the
// default folder's path with why it could not be made. A backup folder that cannot be made never
// stops the panels from loading.
struct BackupRootForLoad
{
    QString folder;
    std::optional<QString> failure;
};
BackupRootForLoad resolveBackupRootForLoad(const BackupManager& backups,
                                           const std::optional<QString>& chosen);
void keepBackupRootAhead(BackupRootForLoad root);
std::optional<BackupRootForLoad> takeBackupRootAhead();

// Whether an outcome is kept, and the outcome itself, given once.
bool hasDefaultPanelsWrittenAhead();
std::optional<DefaultPanelsWrittenAhead> takeDefaultPanelsWrittenAhead();

} // namespace qb
