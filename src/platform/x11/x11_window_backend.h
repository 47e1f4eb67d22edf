#pragma once

#include "platform/window_backend.h"

#include <memory>

namespace qb {

// Window mechanics on X11 through Qt's own Xlib connection. Without an X11 session (another Qt
// platform) it finds no window and does nothing.
std::unique_ptr<WindowBackend> makeX11WindowBackend();

} // namespace qb
