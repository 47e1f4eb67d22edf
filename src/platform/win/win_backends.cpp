#include "platform/platform_backends.h"
#include "platform/win/keyweave_backend.h"
#include "platform/win/user32_window_backend.h"
#include "platform/win/win_sparkle_library.h"
#include "platform/win/win_trust_check.h"

namespace qb {

void installPlatformBackends()
{
    setInjectionBackendFactory(loadKeyweaveBackend);
    setWindowBackendFactory(makeUser32WindowBackend);
    setUpdateLibraryFactory(loadWinSparkleLibrary);
    setInstallerSignatureCheckFactory(makeWinTrustCheck);
}

// Windows reads its fonts from the system, with nothing to prepare.
void startPlatformWarmUp() {}
void finishPlatformWarmUp() {}

} // namespace qb
