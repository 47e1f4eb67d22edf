#pragma once

#include "platform/window_backend.h"

#include <memory>

namespace qb {

// Window mechanics through user32, each function looked up at its first use. The window it is
// given is the HWND the root window handed over (its winId).
std::unique_ptr<WindowBackend> makeUser32WindowBackend();

} // namespace qb
