#pragma once

#include "ui/dialogs/file_dialogs.h"

#include <QList>

namespace qb::test {

// Answers each dialog with the path the test set (nothing: cancelled) and records what was asked.
class FakeFileDialogs final : public FileDialogs
{
public:
    struct Request
    {
        QString title;
        QString suggestedName;
        QStringList extensions;
        // The folder an open dialog or a folder picker started in.
        QString folder = {};
        bool forFolder = false;
    };

    std::optional<QString> openFile(const QString& title, const QStringList& extensions) override
    {
        requests.append({title, {}, extensions, {}, false});
        return nextPath;
    }
    std::optional<QString> saveFile(const QString& title, const QString& suggestedName,
                                    const QStringList& extensions) override
    {
        requests.append({title, suggestedName, extensions, {}, false});
        return nextPath;
    }

    std::optional<QString> openFileIn(const QString& title, const QStringList& extensions,
                                      const QString& folder) override
    {
        requests.append({title, {}, extensions, folder, false});
        return nextPath;
    }
    std::optional<QString> openFolder(const QString& title, const QString& startFolder) override
    {
        requests.append({title, {}, {}, startFolder, true});
        return nextFolder;
    }

    std::optional<QString> nextPath;
    // The answer of the folder picker.
    std::optional<QString> nextFolder;
    QList<Request> requests;
};

} // namespace qb::test
