#include "platform/platform_backends.h"

#include "platform/x11/x11_window_backend.h"

namespace qb {

void installPlatformBackends()
{
    setWindowBackendFactory(makeX11WindowBackend);
}

} // namespace qb
