#include "platform/foreign_window_tracker.h"

#include "platform/window_helper.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace qb {

ForeignWindowTracker& ForeignWindowTracker::instance()
{
    static ForeignWindowTracker* tracker = new ForeignWindowTracker();
    return *tracker;
}

bool ForeignWindowTracker::isOwnWindow(NativeWindow window)
{
    if (window == 0) {
        return false;
    }
    if (window == WindowHelper::ownWindow()) {
        return true;
    }
    // Dialogs of ours count too.
    for (QWindow* own : QGuiApplication::allWindows()) {
        // handle() first: winId() would create a native window for one that has none.
        if (own->handle() && static_cast<NativeWindow>(own->winId()) == window) {
            return true;
        }
    }
    return false;
}

void ForeignWindowTracker::sample()
{
    const NativeWindow front = WindowHelper::getForegroundWindow();
    if (front != 0 && !isOwnWindow(front)) {
        m_last = front;
    }
}

NativeWindow ForeignWindowTracker::target()
{
    sample();
    // A window id is reused once its window is gone: the one kept may now name a window of ours
    // (the root's active window left over from our previous run, given to our new window).
    if (isOwnWindow(m_last)) {
        m_last = 0;
    }
    return m_last;
}

void ForeignWindowTracker::startWatching(int intervalMs)
{
    if (m_timer) {
        return;
    }
    m_timer = new QTimer(this);
    m_timer->setInterval(intervalMs);
    connect(m_timer, &QTimer::timeout, this, &ForeignWindowTracker::sample);
    m_timer->start();
    sample();
}

} // namespace qb
