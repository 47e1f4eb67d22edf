#include "platform/platform_backends.h"
#include "platform/win/keyweave_backend.h"

namespace qb {

void installPlatformBackends()
{
    setInjectionBackendFactory(loadKeyweaveBackend);
}

} // namespace qb
