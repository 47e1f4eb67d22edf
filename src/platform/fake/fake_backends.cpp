#include "platform/fake/recording_injection_backend.h"
#include "platform/fake/recording_window_backend.h"
#include "platform/platform_backends.h"

namespace qb {

// The update library stays absent here, as on Linux.
void installPlatformBackends()
{
    RecordingInjectionBackend::install();
    RecordingWindowBackend::install();
}

void startPlatformWarmUp() {}
void finishPlatformWarmUp() {}

} // namespace qb
