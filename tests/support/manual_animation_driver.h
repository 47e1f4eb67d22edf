#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>

namespace qb::test {

// Drives Qt's animations by hand while it exists, so a test steps through an animation's
// frames instead of waiting for them.
class ManualAnimationDriver final : public QAnimationDriver
{
public:
    ManualAnimationDriver() { install(); }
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

    qint64 elapsed() const override { return m_elapsed; }

private:
    qint64 m_elapsed = 0;
};

} // namespace qb::test
