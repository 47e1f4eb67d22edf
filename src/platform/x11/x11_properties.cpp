/*
 * Reads one WINDOW-typed property, telling an absent property apart from one that names no window.
 */
#include "platform/x11/x11_properties.h"

#include <X11/Xatom.h>

namespace qb {

std::optional<Window> readWindowProperty(Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format,
                                          &count, &remaining, &data);
    std::optional<Window> value;
    // A property that is absent or of another type leaves the result empty. A WINDOW reply without
    // exactly one 32-bit item gives None.
    if (status == Success && type == XA_WINDOW) {
        value = format == 32 && count == 1 && data ? *reinterpret_cast<Window*>(data) : None;
    }
    if (data) {
        XFree(data);
    }
    return value;
}

} // namespace qb
