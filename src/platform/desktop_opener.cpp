/*
 * Routes desktop requests through a replaceable opener: current() returns the installed one, or
 * else a function-local system opener built on first call. The system opener hands links to
 * QDesktopServices, and hands files and folders to it as local-file URLs.
 */
#include "platform/desktop_opener.h"

#include <QDesktopServices>

namespace qb {

namespace {
DesktopOpener* g_opener = nullptr;
} // namespace

DesktopOpener& DesktopOpener::current()
{
    static SystemDesktopOpener systemOpener;
    return g_opener ? *g_opener : systemOpener;
}

void DesktopOpener::setCurrent(DesktopOpener* opener)
{
    // The pointer is only stored, not owned, so an installed opener must outlive its use.
    g_opener = opener;
}

bool SystemDesktopOpener::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool SystemDesktopOpener::openFile(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool SystemDesktopOpener::revealFolder(const QString& path)
{
    // The file manager is the default handler of a folder.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace qb
