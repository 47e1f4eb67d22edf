#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>

#include "support/time_scale.h"

namespace qb::test {

// Turns the event loop until the future has finished; fails the wait after a generous bound
// so that a broken chain shows as a failure, not a hang.
template <typename T> bool waitFor(const QFuture<T>& future, int boundMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!future.isFinished()) {
        if (timer.elapsed() > scaledMs(boundMs)) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Continuations of a finished future are posted; let them run.
    QCoreApplication::processEvents();
    return true;
}

// Turns the event loop until done() holds; false when it still does not after boundMs (times the
// tests' time scale).
template <typename Predicate> bool waitUntil(Predicate done, int boundMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > scaledMs(boundMs)) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Turns the event loop for a fixed period, never scaled: for a test that looks at what has not
// happened yet before something else it times ends it.
inline void pauseFor(int periodMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < periodMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

} // namespace qb::test
