#pragma once

#include "platform/window_backend.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace qb {

// What the window calls did, for tests without a screen. The record outlives the backend.
struct WindowRecord
{
    // One entry per call: "ReadStyle", "WriteStyle", "RequestFocus", "WindowRect", "SetWindowPos",
    // "AnchorContents", "Dpi", "GetForeground", "SetForeground", "WindowExists".
    QStringList calls;
    QList<std::intptr_t> writtenStyles;
    // The window of the latest call that was given one.
    NativeWindow lastWindow = 0;

    std::intptr_t style = 0;
    WindowRect rect;
    unsigned dpi = 96;
    NativeWindow foreground = 0x2002;
    bool focusGranted = true;
    // The window manager refuses to bring another window to the front.
    bool foregroundRefused = false;
    bool focusThrows = false;
    // Windows that no longer exist.
    QList<NativeWindow> closedWindows;
    // Whether the window's content is kept against its right edge as its size changes.
    bool anchoredRight = false;
    // The last geometry set, as x, y, width, height.
    QList<int> setPos;
    // What the window manager makes of a move: the rectangle asked for unchanged unless set.
    std::function<WindowRect(const WindowRect& asked)> adjust;

    int count(const QString& call) const { return static_cast<int>(calls.count(call)); }
    void clear()
    {
        calls.clear();
        writtenStyles.clear();
        lastWindow = 0;
    }
};

class RecordingWindowBackend final : public WindowBackend
{
public:
    explicit RecordingWindowBackend(std::shared_ptr<WindowRecord> record) : m_record(std::move(record)) {}

    std::intptr_t readExtendedStyle(NativeWindow window) override;
    void writeExtendedStyle(NativeWindow window, std::intptr_t style) override;
    void requestFocus(NativeWindow window, Done done) override;
    WindowRect windowRect(NativeWindow window) override;
    void setWindowPos(NativeWindow window, int x, int y, int width, int height) override;
    void anchorContents(NativeWindow window, bool right) override;
    unsigned dpiForWindow(NativeWindow window) override;
    NativeWindow foregroundWindow() override;
    int setForegroundWindow(NativeWindow window) override;
    bool windowExists(NativeWindow window) override;

    // Installs a factory that makes recording backends sharing the returned record.
    static std::shared_ptr<WindowRecord> install();

private:
    void record(const QString& call, NativeWindow window);

    std::shared_ptr<WindowRecord> m_record;
};

} // namespace qb
