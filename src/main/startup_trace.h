#pragma once

namespace qb::startup {

// Starts the start-up clocks; called first thing in main().
void begin();

// Logs how long the start took up to STEP, in wall and CPU time, and the time of day, under
// "quillbeam.app.startup" (off unless asked for, e.g.
// QT_LOGGING_RULES="quillbeam.app.startup.info=true").
void mark(const char* step);

} // namespace qb::startup
