#include "main/startup_trace.h"

#include "utils/log.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

#include <chrono>
#include <ctime>

Q_LOGGING_CATEGORY(lcStartup, "quillbeam.app.startup", QtWarningMsg)

namespace qb::startup {

namespace {

QElapsedTimer& wallClock()
{
    static QElapsedTimer timer;
    return timer;
}

} // namespace

void begin()
{
    wallClock().start();
}

void mark(const char* step)
{
    if (!lcStartup().isInfoEnabled()) {
        return;
    }
    // std::clock counts the CPU time of every thread of the process, also before main().
    const double cpuMs = 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
    const double wallMs = static_cast<double>(wallClock().nsecsElapsed()) / 1e6;
    // The time of day too, so that a benchmark can measure from the moment it started the program.
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
    const QString atSeconds = QString::number(sinceEpoch / 1000000) + QStringLiteral(".") +
                              QString::number(sinceEpoch % 1000000).rightJustified(6, u'0');
    qbInfo(lcStartup) << step << ": " << QString::number(wallMs, 'f', 1) << " ms after main, CPU "
                      << QString::number(cpuMs, 'f', 1) << " ms, at " << atSeconds;
}

} // namespace qb::startup
