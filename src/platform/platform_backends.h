#pragma once

namespace qb {

// Installs the factories of the platform backend linked into the program. Each backend library
// defines it; the program links exactly one.
void installPlatformBackends();

// Starts, on a thread of its own, the platform's one-time set-up that the first text drawn or
// measured needs (X11: reading the font configuration), so that it runs while the window is
// being mapped and its contents built. finishPlatformWarmUp() waits for it; call it before
// anything draws or measures text. Started once, by the root window's first show; waiting again
// returns at once.
void startPlatformWarmUp();
void finishPlatformWarmUp();

} // namespace qb
