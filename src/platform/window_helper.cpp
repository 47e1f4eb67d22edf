/*
 * Applies geometry and front-window calls to the own window, which is stored in a process-wide
 * value, forwarding each call to windowBackend(). Calls that target the own window do nothing
 * while it is 0.
 */
#include "platform/window_helper.h"

namespace qb {

namespace {
NativeWindow& handedOverWindow()
{
    static NativeWindow window = 0;
    return window;
}
} // namespace

void WindowHelper::setOwnWindow(NativeWindow window)
{
    handedOverWindow() = window;
}

NativeWindow WindowHelper::ownWindow()
{
    return handedOverWindow();
}

WindowBounds WindowHelper::getWindowBounds()
{
    const NativeWindow handle = ownWindow();
    if (handle == 0) {
        return {};
    }
    const WindowRect rect = windowBackend().windowRect(handle);
    // Turns edges into sizes: a rectangle of left 100, top 50, right 900, bottom 650 gives height
    // 600, width 800, x 100, y 50.
    return {rect.bottom - rect.top, rect.right - rect.left, rect.left, rect.top};
}

void WindowHelper::setBounds(int x, int y, int width, int height)
{
    const NativeWindow handle = ownWindow();
    if (handle != 0) {
        windowBackend().setWindowPos(handle, x, y, width, height);
    }
}

void WindowHelper::anchorContents(bool right)
{
    const NativeWindow handle = ownWindow();
    if (handle != 0) {
        windowBackend().anchorContents(handle, right);
    }
}

double WindowHelper::getDpiScale()
{
    const NativeWindow handle = ownWindow();
    const unsigned dpi = handle == 0 ? 0 : windowBackend().dpiForWindow(handle);
    // A scale of 0 would collapse every size computed from it.
    return dpi == 0 ? 1.0 : dpi / 96.0;
}

NativeWindow WindowHelper::getForegroundWindow()
{
    return windowBackend().foregroundWindow();
}

int WindowHelper::setForegroundWindow(NativeWindow window)
{
    return windowBackend().setForegroundWindow(window);
}

} // namespace qb
