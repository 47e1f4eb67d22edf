#pragma once

namespace qb {

// Ends the event loop when the session ends the program (SIGTERM, SIGHUP) or the user stops it
// from a terminal (SIGINT), so that it closes as when its window is closed: the application
// then hands what it holds on the clipboard to the clipboard manager, where one runs, and the
// user's copy outlives the program.
void quitOnSessionEnd();

} // namespace qb
