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
    // Where an open dialog starts; empty leaves it to the platform.
    QString startFolder = {};
};

// The endings of the pictures a button, a finding or an image item can show.
inline const QStringList kImageFileExtensions = {QStringLiteral("png"),  QStringLiteral("jpg"),
                                                 QStringLiteral("jpeg"), QStringLiteral("gif"),
                                                 QStringLiteral("bmp"),  QStringLiteral("webp")};

// "Import Panel", for one panel file.
FileDialogRequest importPanelRequest();
// "Export Panel", offering the panel's file name and its one ending.
FileDialogRequest exportPanelRequest(const PanelDefinition& panel);
// The dialog's filter for the endings: "*.pnx *.ipnx".
QString fileDialogFilter(const QStringList& extensions);

// The platform's dialogs: the chosen path, or nothing when cancelled.
std::optional<QString> askForFileToOpen(QWidget* parent, const FileDialogRequest& request);
std::optional<QString> askForFileToSave(QWidget* parent, const FileDialogRequest& request);
// The platform's folder picker, starting in startFolder: the chosen folder, or nothing.
std::optional<QString> askForFolder(QWidget* parent, const QString& title, const QString& startFolder);

// The dialogs a view asks through, so that a view's tests can answer them without a screen.
// Extensions are given without the dot.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;

    // One existing file, or nothing when cancelled.
    virtual std::optional<QString> openFile(const QString& title, const QStringList& extensions) = 0;
    // The path to write, or nothing when cancelled.
    virtual std::optional<QString> saveFile(const QString& title, const QString& suggestedName,
                                            const QStringList& extensions) = 0;
    // One existing file, the dialog starting in folder; dialogs that cannot start there ask as
    // openFile does.
    virtual std::optional<QString> openFileIn(const QString& title, const QStringList& extensions,
                                              const QString& folder)
    {
        (void)folder;
        return openFile(title, extensions);
    }
    // One folder, the picker starting in startFolder; nothing when cancelled or not offered.
    virtual std::optional<QString> openFolder(const QString& title, const QString& startFolder)
    {
        (void)title;
        (void)startFolder;
        return std::nullopt;
    }
};

// The platform's file dialogs, over the given window.
class QtFileDialogs final : public FileDialogs
{
public:
    explicit QtFileDialogs(QWidget* parent) : m_parent(parent) {}

    std::optional<QString> openFile(const QString& title, const QStringList& extensions) override
    {
        return askForFileToOpen(m_parent, {title, {}, extensions});
    }
    std::optional<QString> saveFile(const QString& title, const QString& suggestedName,
                                    const QStringList& extensions) override
    {
        return askForFileToSave(m_parent, {title, suggestedName, extensions});
    }
    std::optional<QString> openFileIn(const QString& title, const QStringList& extensions,
                                      const QString& folder) override
    {
        return askForFileToOpen(m_parent, {title, {}, extensions, folder});
    }
    std::optional<QString> openFolder(const QString& title, const QString& startFolder) override
    {
        return askForFolder(m_parent, title, startFolder);
    }

private:
    QWidget* m_parent;
};

} // namespace qb
