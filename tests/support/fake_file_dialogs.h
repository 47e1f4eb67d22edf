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
    };

    std::optional<QString> openFile(const QString& title, const QStringList& extensions) override
    {
        requests.append({title, {}, extensions});
        return nextPath;
    }
    std::optional<QString> saveFile(const QString& title, const QString& suggestedName,
                                    const QStringList& extensions) override
    {
        requests.append({title, suggestedName, extensions});
        return nextPath;
    }

    std::optional<QString> nextPath;
    QList<Request> requests;
};

} // namespace qb::test
