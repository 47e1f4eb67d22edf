/*
 * Stands in for the desktop opener while it exists: the constructor makes it the current opener
 * and the destructor clears that. Each of the three requests is appended to its own list and
 * answered with result, so a test can check what was asked for.
 */
#pragma once

#include "platform/desktop_opener.h"

#include <QStringList>

namespace qb::test {

// Records every request and opens nothing; installed for the lifetime of the object.
class RecordingDesktopOpener final : public DesktopOpener
{
public:
    RecordingDesktopOpener() { DesktopOpener::setCurrent(this); }
    ~RecordingDesktopOpener() override { DesktopOpener::setCurrent(nullptr); }
    RecordingDesktopOpener(const RecordingDesktopOpener&) = delete;
    RecordingDesktopOpener& operator=(const RecordingDesktopOpener&) = delete;

    bool openUrl(const QUrl& url) override
    {
        urls.append(url);
        return result;
    }
    bool openFile(const QString& path) override
    {
        files.append(path);
        return result;
    }
    bool revealFolder(const QString& path) override
    {
        folders.append(path);
        return result;
    }

    QList<QUrl> urls;
    QStringList files;
    QStringList folders;
    // Set to false and every later request reports failure, for testing how callers handle an
    // opener that cannot open.
    bool result = true;
};

} // namespace qb::test
