#pragma once

#include "updates/installer_signature.h"

#include <memory>

namespace qb {

// The installer check through WinVerifyTrust: the file's Authenticode signature must verify
// against the system's trusted roots, revocation included, and the leaf certificate's display name
// must be the publisher's.
std::unique_ptr<InstallerSignatureCheck> makeWinTrustCheck();

} // namespace qb
