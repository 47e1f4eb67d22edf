#pragma once

namespace qb {

// Installs the factories of the platform backend linked into the program. Each backend library
// defines it; the program links exactly one.
void installPlatformBackends();

} // namespace qb
