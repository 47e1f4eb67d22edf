#pragma once

#include <X11/Xlib.h>

#include <optional>

namespace qb {

// The window a property of type WINDOW names (_NET_ACTIVE_WINDOW, _NET_SUPPORTING_WM_CHECK): None
// when the property is there but names none, empty when the window has no such property.
std::optional<Window> readWindowProperty(Display* display, Window window, Atom property);

} // namespace qb
