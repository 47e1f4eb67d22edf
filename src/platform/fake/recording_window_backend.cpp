#include "platform/fake/recording_window_backend.h"

#include "platform/window_helper.h"
#include "utils/async.h"

namespace qb {

NativeWindow RecordingWindowBackend::findWindow(const std::u16string& className)
{
    m_record->calls.append(QStringLiteral("FindWindow"));
    return className == kAppWindowClass ? m_record->window : 0;
}

std::intptr_t RecordingWindowBackend::readExtendedStyle(NativeWindow)
{
    m_record->calls.append(QStringLiteral("ReadStyle"));
    return m_record->style;
}

void RecordingWindowBackend::writeExtendedStyle(NativeWindow, std::intptr_t style)
{
    m_record->calls.append(QStringLiteral("WriteStyle"));
    m_record->writtenStyles.append(style);
    m_record->style = style;
}

void RecordingWindowBackend::requestFocus(NativeWindow window, Done done)
{
    m_record->calls.append(QStringLiteral("RequestFocus"));
    if (m_record->focusThrows) {
        throw Error(QStringLiteral("focus request failed"));
    }
    if (m_record->focusGranted) {
        m_record->foreground = window;
    }
    done(m_record->focusGranted);
}

WindowRect RecordingWindowBackend::windowRect(NativeWindow)
{
    m_record->calls.append(QStringLiteral("WindowRect"));
    return m_record->rect;
}

void RecordingWindowBackend::setWindowPos(NativeWindow, int x, int y, int width, int height)
{
    m_record->calls.append(QStringLiteral("SetWindowPos"));
    m_record->setPos = {x, y, width, height};
    m_record->rect = {x, y, x + width, y + height};
}

unsigned RecordingWindowBackend::dpiForWindow(NativeWindow)
{
    m_record->calls.append(QStringLiteral("Dpi"));
    return m_record->dpi;
}

NativeWindow RecordingWindowBackend::foregroundWindow()
{
    m_record->calls.append(QStringLiteral("GetForeground"));
    return m_record->foreground;
}

int RecordingWindowBackend::setForegroundWindow(NativeWindow window)
{
    m_record->calls.append(QStringLiteral("SetForeground"));
    if (window == 0 || m_record->foregroundRefused) {
        return 0;
    }
    m_record->foreground = window;
    return 1;
}

std::shared_ptr<WindowRecord> RecordingWindowBackend::install()
{
    auto record = std::make_shared<WindowRecord>();
    setWindowBackendFactory([record] { return std::make_unique<RecordingWindowBackend>(record); });
    return record;
}

} // namespace qb
