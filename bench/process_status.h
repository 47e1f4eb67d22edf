#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace qb::bench {

// A figure of this process's /proc/self/status in KiB ("VmRSS:", "VmHWM:"), or -1.
inline long statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(static_cast<qsizetype>(qstrlen(field))).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

// This process's peak resident set in KiB.
inline long peakResidentKb()
{
    return statusKb("VmHWM:");
}

} // namespace qb::bench
