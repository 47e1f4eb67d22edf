#include "platform/platform_backends.h"

namespace qb {

void installPlatformBackends() {}

} // namespace qb
