#pragma once

#include "models/interactive_panel_spec.h"

#include <QString>

namespace qb {

// Moves the images of an interactive panel between files on disk (PanelImages/<panel id>/)
// and Base64 text inside an exported panel file. Neither operation changes the interactive panel
// it is given.
class PanelImageService
{
public:
    // The process-wide service, keeping images in "PanelImages" of the support folder.
    static PanelImageService& instance();

    // A service keeping images in the given folder; empty means "PanelImages" of the support
    // folder, worked out on first use.
    explicit PanelImageService(QString baseDir = {});

    struct Extracted
    {
        // The id whose folder holds the images: the given one, or a fresh one when the given id
        // is not safe as a folder name. The panel must take this id.
        QString panelId;
        InteractivePanelSpec spec;
    };

    // Writes every image that carries Base64 data into the panel's image folder and points the
    // interactive panel at those files. Throws qb::Error when the folder cannot be made; a single
    // bad image only keeps its suggested name.
    Extracted extractImages(const QString& panelId, const InteractivePanelSpec& spec);

    // Carries every image file as Base64 data and cuts each path to its file name; a missing
    // file is carried without data.
    InteractivePanelSpec embedImages(const InteractivePanelSpec& spec) const;

    // Copies an image file the user chose into the panel's image folder and gives the copy's path,
    // so that the panel never points at a file outside its folder. A file already in that folder is
    // taken as it is; a different file of the same name is kept apart by " 2", " 3", ... before
    // the extension. Throws qb::Error, copying nothing, when the file cannot be read or copied, or
    // when its bytes are not a whole picture of a kind the panel shows, within ImageCache::kMaxPixels.
    QString adoptImageFile(const QString& panelId, const QString& sourcePath);

    // The folder holding every panel's image folder.
    QString imagesFolder() { return ensureInit(); }

    // A panel id that can name a folder: a canonical UUID, nothing else.
    static bool isSafePanelId(const QString& panelId);
    // The text after the last "/" or "\".
    static QString lastPathComponent(const QString& path);

private:
    QString ensureInit();

    QString m_baseDir;
    bool m_initialised = false;
};

} // namespace qb
