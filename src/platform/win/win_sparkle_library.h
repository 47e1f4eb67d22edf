#pragma once

#include "updates/update_library.h"

#include <memory>
#include <string>

namespace qb {

// Loads WinSparkle.dll from the program's own folder (never the DLL search path) and binds its
// ten functions. Returns nullptr and the reason when the file or a function is missing.
std::unique_ptr<UpdateLibrary> loadWinSparkleLibrary(std::string& error);

} // namespace qb
