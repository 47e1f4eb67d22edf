#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>

namespace qb::test {

// Drives Qt's animations by hand while it exists, so a test steps through an animation's
// frames instead of waiting for them.
//
// Qt's animation timer counts in the installed driver's time only while that driver runs; from
// the last tick before, it counts the wall clock. Two gaps of wall-clock time would otherwise reach
// the first frame of an animation: the time since the previous driver (Qt's own, between tests)
// last ticked, and the time this driver was stopped. On a busy machine either can be tens of
// milliseconds.
class ManualAnimationDriver final : public QAnimationDriver
{
public:
    ManualAnimationDriver()
    {
        install();
        // One tick now gives the first gap to what ran before this driver, not to what starts after.
        advanceAnimation();
    }
    ~ManualAnimationDriver() override { uninstall(); }

    void advanceBy(qint64 ms)
    {
        // Animations started since the last step register on the next turns of the event loop
        // and start counting at a tick after that: give them both before time moves.
        for (int i = 0; i < 2; ++i) {
            QCoreApplication::processEvents();
            advanceAnimation();
        }
        m_elapsed += ms;
        advanceAnimation();
    }

    // Time since this driver last started, as Qt's animation timer expects: counted from the total,
    // a driver started again would hand a new animation every step given before.
    qint64 elapsed() const override { return m_elapsed - m_startedAt; }

protected:
    void start() override
    {
        m_startedAt = m_elapsed;
        QAnimationDriver::start();
    }

private:
    qint64 m_elapsed = 0;
    qint64 m_startedAt = 0;
};

} // namespace qb::test
