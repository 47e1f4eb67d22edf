#pragma once

#include <QDateTime>
#include <QFuture>

#include <chrono>

namespace qb {

// The wall clock, replaceable so that tests pin the time.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    // The clock in use: the system clock unless a test installed another.
    static const Clock& current();
    // Installs a clock (not owned); nullptr returns to the system clock.
    static void setCurrent(const Clock* clock);
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// Timed waits of the user-interface thread, replaceable so that no test sleeps.
class Scheduler
{
public:
    virtual ~Scheduler() = default;
    // Completes on the user-interface thread once the time has passed.
    virtual QFuture<void> delay(std::chrono::milliseconds duration) = 0;

    static Scheduler& current();
    // Installs a scheduler (not owned); nullptr returns to the real timer.
    static void setCurrent(Scheduler* scheduler);
};

class TimerScheduler final : public Scheduler
{
public:
    QFuture<void> delay(std::chrono::milliseconds duration) override;
};

} // namespace qb
