// Writes the root window's _NET_ACTIVE_WINDOW for end-to-end tests, as a window manager can leave
// it after the active window's program ended: naming a window that is gone, whose id the X server
// may give the next program's window. The window manager rewrites the property only when the focus
// moves again.
//   active_window_tool set WINDOW   the property names WINDOW (decimal or 0x hex) until then
// Exits with 0 once the server has the new value, 2 on a usage or X error.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int usage()
{
    std::fputs("usage: active_window_tool set WINDOW\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3 || std::strcmp(argv[1], "set") != 0) {
        return usage();
    }
    char* end = nullptr;
    const unsigned long id = std::strtoul(argv[2], &end, 0);
    if (end == argv[2] || *end != '\0' || id == 0) {
        return usage();
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("active_window_tool: no X display\n", stderr);
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    // A window manager writes it as one WINDOW, format 32, which Xlib passes as a long.
    const long value = static_cast<long>(id);
    XChangeProperty(display, root, active, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    // Read back: the change has reached the server before the program under test starts.
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    int status = 2;
    if (XGetWindowProperty(display, root, active, 0, 1, False, XA_WINDOW, &type, &format, &count, &remaining,
                           &data) == Success &&
        data && count == 1 && static_cast<unsigned long>(*reinterpret_cast<long*>(data)) == id) {
        status = 0;
    }
    if (data) {
        XFree(data);
    }
    XCloseDisplay(display);
    return status;
}
