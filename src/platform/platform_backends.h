#pragma once

namespace qb {

// Installs the factories of the platform backend linked into the program. Each backend library
// defines it; the program links exactly one.
void installPlatformBackends();

// Starts, on a thread of its own, the platform's one-time set-up that the first frame needs but
// that does not need the application (X11: reading the font configuration), so that it runs
// while the application starts. finishPlatformWarmUp() waits for it; call it before anything
// draws or measures text. Each is called once, from main().
void startPlatformWarmUp();
void finishPlatformWarmUp();

} // namespace qb
