#pragma once

#include "models/panel_definition.h"

#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace qb {

// On a first start there is no panel file, and the panel store's first load reads the default
// panels and writes them, a synced write, before the window can show. Start-up's data thread
// (src/main) does both ahead, while the application connects to the display; the store's first
// load then takes that outcome as its own reading and writing of the default panels, a failed
// write included, and neither reads nor writes them again.
struct DefaultPanelsWrittenAhead
{
    QList<PanelDefinition> panels;
    // What the write threw, or none.
    std::exception_ptr writeError;
};

// The default panels in FOLDER, in their fixed order, leaving out (and logging) those that cannot
// be read; the welcome panel when none can.
QList<PanelDefinition> readDefaultPanels(const QString& folder);

// Reads the default panels from FOLDER, writes them with WRITE and keeps the outcome for the
// store's first load. Only for a panel file found missing; on any thread, before the store exists.
void writeDefaultPanelsAhead(const QString& folder,
                             const std::function<void(const QList<PanelDefinition>&)>& write);

// Whether an outcome is kept, and the outcome itself, given once.
bool hasDefaultPanelsWrittenAhead();
std::optional<DefaultPanelsWrittenAhead> takeDefaultPanelsWrittenAhead();

} // namespace qb
