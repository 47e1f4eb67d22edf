#pragma once

#include "utils/async.h"
#include "utils/clock.h"

#include <QList>

namespace qb::test {

class ManualClock final : public Clock
{
public:
    explicit ManualClock(QDateTime start) : m_now(std::move(start)) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime& when) { m_now = when; }
    void advanceMs(qint64 ms) { m_now = m_now.addMSecs(ms); }

private:
    QDateTime m_now;
};

// Records every wait and completes it at once, so timed sequences run without sleeping.
class RecordingScheduler final : public Scheduler
{
public:
    QFuture<void> delay(std::chrono::milliseconds duration) override
    {
        waits.append(static_cast<int>(duration.count()));
        return readyFuture();
    }
    QList<int> waits;
};

// Installs a clock and a scheduler for the lifetime of a test.
class ScopedTime
{
public:
    explicit ScopedTime(const QDateTime& start) : clock(start)
    {
        Clock::setCurrent(&clock);
        Scheduler::setCurrent(&scheduler);
    }
    ~ScopedTime()
    {
        Clock::setCurrent(nullptr);
        Scheduler::setCurrent(nullptr);
    }
    ManualClock clock;
    RecordingScheduler scheduler;
};

} // namespace qb::test
