#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace qb {

// Remembers a panel file named on the command line until the panels have loaded.
class LaunchFileService
{
public:
    static LaunchFileService& instance();

    // The first argument ending in ".pnx" or ".ipnx" (any letter case) that names an existing file.
    void captureLaunchPath(const QStringList& arguments);
    // Gives the pending path once.
    std::optional<QString> consumePendingPath();

private:
    std::optional<QString> m_pendingPath;
};

} // namespace qb
