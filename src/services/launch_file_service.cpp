/*
 * Keeps the first panel file named among the launch arguments in one process-wide instance, and
 * hands that path out once to whoever consumes it.
 */
#include "services/launch_file_service.h"

#include <QFileInfo>

namespace qb {

LaunchFileService& LaunchFileService::instance()
{
    static LaunchFileService service;
    return service;
}

void LaunchFileService::captureLaunchPath(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        const QString lower = argument.toLower();
        if ((lower.endsWith(QLatin1String(".ipnx")) || lower.endsWith(QLatin1String(".pnx"))) &&
            QFileInfo(argument).isFile()) {
            m_pendingPath = argument;
            return;
        }
    }
}

std::optional<QString> LaunchFileService::consumePendingPath()
{
    std::optional<QString> path = std::move(m_pendingPath);
    // A moved-from optional still holds a value, so this reset makes a second call return nothing.
    m_pendingPath.reset();
    return path;
}

} // namespace qb
