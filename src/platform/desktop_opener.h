#pragma once

#include <QString>
#include <QUrl>

namespace qb {

// Hands links, files and folders to the desktop. Replaceable so that tests record what would
// have been opened instead of starting programs.
class DesktopOpener
{
public:
    virtual ~DesktopOpener() = default;

    virtual bool openUrl(const QUrl& url) = 0;
    virtual bool openFile(const QString& path) = 0;
    // Shows a folder in the file manager.
    virtual bool revealFolder(const QString& path) = 0;

    // The opener in use: the desktop's own unless a test installed another.
    static DesktopOpener& current();
    // Installs an opener (not owned); nullptr returns to the desktop's own.
    static void setCurrent(DesktopOpener* opener);
};

class SystemDesktopOpener final : public DesktopOpener
{
public:
    bool openUrl(const QUrl& url) override;
    bool openFile(const QString& path) override;
    bool revealFolder(const QString& path) override;
};

} // namespace qb
