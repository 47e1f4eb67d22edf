#pragma once

#include "models/panel_definition.h"
#include "utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qb {

class PanelImageService;

// Moves panels in and out through files: reads panel files and backups, settles the images of the
// panels coming in, and writes exports. It knows nothing of the panel list: which ids and titles the
// panels take and where they go is the panel store's decision.
class PanelTransferService
{
public:
    // The process-wide service, working with the process-wide panel images.
    static PanelTransferService& instance();

    // Keeps panel images through the given service; none means the process-wide one.
    explicit PanelTransferService(PanelImageService* images = nullptr);

    // The endings of the files import accepts, without the dot.
    static const QStringList& importExtensions();
    // Whether the path, in any letter case, has one of those endings and names an existing file.
    static bool isImportable(const QString& path);
    // The panel objects of a panel file's text: one object, or the object elements of an array;
    // nothing for any other value. Throws qb::Error when the file cannot be read and
    // json::JsonError when its text is not JSON.
    static QList<json::Json> readPanelObjects(const QString& path);
    // The panels of the same objects, read straight from the file's text; throws as above, and
    // json::JsonError when an object is not a readable panel. With freshIds the panels and their
    // buttons take new ids (an import), otherwise they keep the file's (a restore).
    static QList<PanelDefinition> readPanels(const QString& path, bool freshIds);

    // The panel with its images written to its own folder and every other image path dropped; the
    // panel may come back with another id (see PanelImageService::extractImages). Throws qb::Error.
    PanelDefinition settleImages(const PanelDefinition& panel) const;

    // "ipnx" for an interactive panel, "pnx" otherwise.
    static QString exportExtension(const PanelDefinition& panel);
    // The file name offered when exporting: the title with the extension.
    static QString suggestedExportName(const PanelDefinition& panel);
    // Writes the panel (an interactive one with its images embedded) to the path, with the ending
    // added when the path lacks it in that letter case, replacing a file of that name only once the
    // whole text is written. Gives the path written; throws qb::Error.
    QString exportPanel(const PanelDefinition& panel, const QString& path) const;

private:
    PanelImageService& images() const;

    PanelImageService* m_images;
};

} // namespace qb
