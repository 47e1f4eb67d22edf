#pragma once

#include "models/panel_definition.h"

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace qb {

// What a file dialog asks for: its title, the file name it offers (save dialogs only) and the
// endings it shows, without the dot.
struct FileDialogRequest
{
    QString title;
    QString suggestedName;
    QStringList extensions;
};

// "Import Panel", for one panel file.
FileDialogRequest importPanelRequest();
// "Export Panel", offering the panel's file name and its one ending.
FileDialogRequest exportPanelRequest(const PanelDefinition& panel);
// The dialog's filter for the endings: "*.pnx *.ipnx".
QString fileDialogFilter(const QStringList& extensions);

// The platform's dialogs: the chosen path, or nothing when cancelled.
std::optional<QString> askForFileToOpen(QWidget* parent, const FileDialogRequest& request);
std::optional<QString> askForFileToSave(QWidget* parent, const FileDialogRequest& request);

} // namespace qb
