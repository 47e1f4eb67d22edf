#pragma once

// Deliberately free of Qt: the Windows backend is plain Win32 and includes only this header.

#include <cstdint>
#include <functional>
#include <memory>

namespace qb {

// A native window: an HWND on Windows, an X window id on X11 (what QWidget::winId gives on each).
// 0 is no window.
using NativeWindow = std::uintptr_t;

// Extended-style bits of the system's window. The values are the Windows ones; other backends
// translate them into their own window properties.
namespace window_style {
inline constexpr std::intptr_t kTransparent = 0x00000020;
inline constexpr std::intptr_t kAppWindow = 0x00040000;
inline constexpr std::intptr_t kNoActivate = 0x08000000;
} // namespace window_style

// Outer rectangle of a window in physical pixels.
struct WindowRect
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// The window-manager mechanics that WindowModeManager and WindowHelper need; the policy (when
// to switch, what to restore) stays with them.
class WindowBackend
{
public:
    // Reports once, on the user-interface thread, whether the window got the focus.
    using Done = std::function<void(bool ok)>;

    virtual ~WindowBackend() = default;

    virtual std::intptr_t readExtendedStyle(NativeWindow window) = 0;
    virtual void writeExtendedStyle(NativeWindow window, std::intptr_t style) = 0;

    // Asks the window manager to give the window the keyboard focus.
    virtual void requestFocus(NativeWindow window, Done done) = 0;

    virtual WindowRect windowRect(NativeWindow window) = 0;
    // Moves and sizes the outer rectangle without activating the window or changing its z-order.
    virtual void setWindowPos(NativeWindow window, int x, int y, int width, int height) = 0;
    // Keeps what the window shows against its right edge (true) or its left edge (false) while
    // its size changes, until it draws again. A window that grows or shrinks at its left edge
    // keeps its content still on the screen only against the right one. Nothing where the
    // system redraws a resized window before showing it.
    virtual void anchorContents(NativeWindow window, bool right)
    {
        (void)window;
        (void)right;
    }
    // Dots per inch of the window's screen; 0 when unknown.
    virtual unsigned dpiForWindow(NativeWindow window) = 0;

    virtual NativeWindow foregroundWindow() = 0;
    // Nonzero when the window came to the front.
    virtual int setForegroundWindow(NativeWindow window) = 0;
    // False once the window has been destroyed (its program closed it or ended).
    virtual bool windowExists(NativeWindow window) = 0;
};

using WindowBackendFactory = std::function<std::unique_ptr<WindowBackend>()>;

// Chosen once at start-up by the program (or a test). Without one, the window calls do nothing.
void setWindowBackendFactory(WindowBackendFactory factory);

// The backend in use, made from the factory on first use.
WindowBackend& windowBackend();

} // namespace qb
