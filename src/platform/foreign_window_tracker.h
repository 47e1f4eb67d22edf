#pragma once

#include "platform/window_backend.h"

#include <QObject>

class QTimer;

namespace qb {

// Remembers the last window of another program that was in front, so that text meant for the
// user's notes never goes into our own window: in edit mode a click gives our window the focus,
// and the front window at that moment is ours.
class ForeignWindowTracker : public QObject
{
    Q_OBJECT
public:
    static ForeignWindowTracker& instance();

    // Looks at the front window now and keeps it when it belongs to another program.
    void sample();
    // The front window when it is another program's, else the last one seen while it is not ours
    // now; 0 when none.
    NativeWindow target();
    // Samples the front window every interval until the process ends.
    void startWatching(int intervalMs = 250);

    // Our main window or any other top-level window of this process.
    static bool isOwnWindow(NativeWindow window);

    // Forgets the window seen (a new backend, tests).
    void reset() { m_last = 0; }

private:
    ForeignWindowTracker() = default;

    NativeWindow m_last = 0;
    QTimer* m_timer = nullptr;
};

} // namespace qb
