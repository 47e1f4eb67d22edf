#pragma once

#include "platform/window_backend.h"

#include <memory>

namespace qb {

// Window mechanics on X11 through Qt's own Xlib connection, on the window it is given. Without an
// X11 session (another Qt platform) it does nothing.
std::unique_ptr<WindowBackend> makeX11WindowBackend();

} // namespace qb
