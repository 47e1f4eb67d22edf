/*
 * Holds process-wide clock and scheduler overrides as plain pointers, falling back to
 * function-local system instances. TimerScheduler finishes a shared promise from a single-shot
 * timer.
 */
#include "utils/clock.h"

#include <QCoreApplication>
#include <QPromise>
#include <QTimer>

#include <memory>

namespace qb {

namespace {
const Clock* g_clock = nullptr;
Scheduler* g_scheduler = nullptr;
} // namespace

const Clock& Clock::current()
{
    static const SystemClock systemClock;
    return g_clock ? *g_clock : systemClock;
}

void Clock::setCurrent(const Clock* clock)
{
    g_clock = clock;
}

Scheduler& Scheduler::current()
{
    static TimerScheduler timerScheduler;
    return g_scheduler ? *g_scheduler : timerScheduler;
}

void Scheduler::setCurrent(Scheduler* scheduler)
{
    g_scheduler = scheduler;
}

QFuture<void> TimerScheduler::delay(std::chrono::milliseconds duration)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    // The shared pointer keeps the promise alive in the timer's lambda after delay returns; the
    // application object is the timer's context.
    QTimer::singleShot(duration, QCoreApplication::instance(), [promise] { promise->finish(); });
    return future;
}

} // namespace qb
