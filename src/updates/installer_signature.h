#pragma once

// Deliberately free of Qt: the Windows backend is plain Win32 and includes only this header.

#include <functional>
#include <memory>
#include <string>

namespace qb {

// The operating system's code-signing trust check of a downloaded installer.
class InstallerSignatureCheck
{
public:
    virtual ~InstallerSignatureCheck() = default;

    // True only when the file at path carries a valid signature, trusted by the system, whose
    // signer is publisher. Any failure of the check itself gives false.
    virtual bool isSignedBy(const std::u16string& path, const std::u16string& publisher) = 0;
};

using InstallerSignatureCheckFactory = std::function<std::unique_ptr<InstallerSignatureCheck>()>;

// Installed by platforms that have a trust check; elsewhere there is none and no installer is
// ever started.
void setInstallerSignatureCheckFactory(InstallerSignatureCheckFactory factory);
// The one installed, empty on a platform without one.
const InstallerSignatureCheckFactory& installerSignatureCheckFactory();
// A new check, or nullptr on a platform without one.
std::unique_ptr<InstallerSignatureCheck> makeInstallerSignatureCheck();

} // namespace qb
