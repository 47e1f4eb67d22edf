#pragma once

#include "platform/window_backend.h"

namespace qb {

// The class of the system's main window. On X11 it is the name of the main window's QWindow,
// which Qt derives from the widget's object name ("Quillbeam" + "Window").
inline constexpr char16_t kAppWindowClass[] = u"QuillbeamWindow";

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
    static WindowBounds getWindowBounds();
    // Moves and sizes the window without activating it or changing its place in the z-order.
    static void setBounds(int x, int y, int width, int height);
    // The window's DPI divided by 96; 1.0 while the window or its DPI is unknown.
    static double getDpiScale();

    static NativeWindow getForegroundWindow();
    static int setForegroundWindow(NativeWindow window);

    // Forgets the window found so far (a new backend, tests).
    static void reset();

private:
    static NativeWindow window();
};

} // namespace qb
