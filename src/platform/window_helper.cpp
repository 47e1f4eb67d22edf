#include "platform/window_helper.h"

namespace qb {

namespace {
NativeWindow& rememberedWindow()
{
    static NativeWindow window = 0;
    return window;
}
} // namespace

NativeWindow WindowHelper::window()
{
    NativeWindow& window = rememberedWindow();
    if (window == 0) {
        // Not found is not remembered: the window may simply not exist yet.
        window = windowBackend().findWindow(kAppWindowClass);
    }
    return window;
}

void WindowHelper::reset()
{
    rememberedWindow() = 0;
}

WindowBounds WindowHelper::getWindowBounds()
{
    const NativeWindow handle = window();
    if (handle == 0) {
        return {};
    }
    const WindowRect rect = windowBackend().windowRect(handle);
    return {rect.bottom - rect.top, rect.right - rect.left, rect.left, rect.top};
}

void WindowHelper::setBounds(int x, int y, int width, int height)
{
    const NativeWindow handle = window();
    if (handle != 0) {
        windowBackend().setWindowPos(handle, x, y, width, height);
    }
}

double WindowHelper::getDpiScale()
{
    const NativeWindow handle = window();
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
