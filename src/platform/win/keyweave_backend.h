#pragma once

#include "platform/injection_backend.h"

#include <memory>
#include <string>

namespace qb {

// Loads keyweave.dll from the program's own folder (never the DLL search path) and binds its
// seven exports. Returns nullptr and the reason when the file or an export is missing.
std::unique_ptr<InjectionBackend> loadKeyweaveBackend(std::string& error);

} // namespace qb
