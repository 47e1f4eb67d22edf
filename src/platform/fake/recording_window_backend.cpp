/*
 * Screenless window backend for tests: each call is appended by name to a shared WindowRecord
 * along with its window, and answers come from fields that tests preset. Writes change those
 * fields, so later reads see them: a written style is what the next read returns, granted focus or
 * an accepted foreground request becomes the foreground, and a move sets the rectangle windowRect
 * reports. install() registers a factory whose backends all share the returned record.
 */
#include "platform/fake/recording_window_backend.h"

#include "utils/async.h"

namespace qb {

void RecordingWindowBackend::record(const QString& call, NativeWindow window)
{
    m_record->calls.append(call);
    m_record->lastWindow = window;
}

std::intptr_t RecordingWindowBackend::readExtendedStyle(NativeWindow window)
{
    record(QStringLiteral("ReadStyle"), window);
    return m_record->style;
}

void RecordingWindowBackend::writeExtendedStyle(NativeWindow window, std::intptr_t style)
{
    record(QStringLiteral("WriteStyle"), window);
    m_record->writtenStyles.append(style);
    // Each write is kept in order as well as becoming the current style.
    m_record->style = style;
}

void RecordingWindowBackend::requestFocus(NativeWindow window, Done done)
{
    record(QStringLiteral("RequestFocus"), window);
    if (m_record->focusThrows) {
        // Thrown after the call is logged and before done, so done never runs on this path.
        throw Error(QStringLiteral("focus request failed"));
    }
    if (m_record->focusGranted) {
        m_record->foreground = window;
    }
    done(m_record->focusGranted);
}

WindowRect RecordingWindowBackend::windowRect(NativeWindow window)
{
    record(QStringLiteral("WindowRect"), window);
    return m_record->rect;
}

void RecordingWindowBackend::setWindowPos(NativeWindow window, int x, int y, int width, int height)
{
    record(QStringLiteral("SetWindowPos"), window);
    m_record->setPos = {x, y, width, height};
    // Converts size to edges: x 10, y 20, width 300, height 200 give left 10, top 20, right 310,
    // bottom 220; adjust, when set, may change that as a window manager would.
    const WindowRect asked{x, y, x + width, y + height};
    m_record->rect = m_record->adjust ? m_record->adjust(asked) : asked;
}

void RecordingWindowBackend::anchorContents(NativeWindow window, bool right)
{
    record(QStringLiteral("AnchorContents"), window);
    m_record->anchoredRight = right;
}

unsigned RecordingWindowBackend::dpiForWindow(NativeWindow window)
{
    record(QStringLiteral("Dpi"), window);
    return m_record->dpi;
}

NativeWindow RecordingWindowBackend::foregroundWindow()
{
    // Takes no window, so lastWindow keeps its previous value.
    m_record->calls.append(QStringLiteral("GetForeground"));
    return m_record->foreground;
}

int RecordingWindowBackend::setForegroundWindow(NativeWindow window)
{
    record(QStringLiteral("SetForeground"), window);
    // Window 0 is always refused, as is any window while foregroundRefused is set; 1 and 0 stand
    // for success and refusal.
    if (window == 0 || m_record->foregroundRefused) {
        return 0;
    }
    m_record->foreground = window;
    return 1;
}

bool RecordingWindowBackend::windowExists(NativeWindow window)
{
    record(QStringLiteral("WindowExists"), window);
    // A window exists unless it is 0 or listed in closedWindows.
    return window != 0 && !m_record->closedWindows.contains(window);
}

std::shared_ptr<WindowRecord> RecordingWindowBackend::install()
{
    auto record = std::make_shared<WindowRecord>();
    setWindowBackendFactory([record] { return std::make_unique<RecordingWindowBackend>(record); });
    return record;
}

} // namespace qb
