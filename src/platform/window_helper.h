#pragma once

#include "platform/window_backend.h"

namespace qb {

// The window's outer rectangle in whole physical pixels.
struct WindowBounds
{
    int height = 0;
    int width = 0;
    int x = 0;
    int y = 0;

    bool operator==(const WindowBounds& other) const = default;
};

// Geometry and front-window operations on the system's own window, in physical pixels.
class WindowHelper
{
public:
    // The system's own window, handed over by the root window whenever its native window is
    // created or replaced, and 0 when it goes. Window modes and geometry all work on this one.
    static void setOwnWindow(NativeWindow window);
    // 0 while the root window has no native window.
    static NativeWindow ownWindow();

    static WindowBounds getWindowBounds();
    // Moves and sizes the window without activating it or changing its place in the z-order.
    static void setBounds(int x, int y, int width, int height);
    // What the window shows stays against its right edge while its size changes (true), or
    // against its left edge, as usual (false).
    static void anchorContents(bool right);
    // The window's DPI divided by 96; 1.0 while the window or its DPI is unknown.
    static double getDpiScale();

    static NativeWindow getForegroundWindow();
    static int setForegroundWindow(NativeWindow window);
};

} // namespace qb
