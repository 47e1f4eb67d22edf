/*
 * Verifies an installer file's Authenticode signature with WinVerifyTrust and compares the signing
 * certificate's display name with an expected publisher. isSignedBy runs a verify action that
 * keeps provider state. It reads the signer from that state through signerName only when
 * verification succeeded, then closes the state with a second call on every path.
 */
#include "platform/win/win_trust_check.h"

#include <windows.h>

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <string>
#include <vector>

namespace qb {

namespace {

std::wstring wide(const std::u16string& text)
{
    // Each char16_t becomes one 16-bit wchar_t on Windows, so the text is copied without
    // re-encoding.
    return std::wstring(text.begin(), text.end());
}

// The simple display name of the certificate that signed the file whose trust state is given.
std::wstring signerName(HANDLE stateData)
{
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(stateData);
    if (!provider) {
        return {};
    }
    // Index 0 takes the first signer, and index 0 of its chain is the leaf certificate that signed
    // the file.
    CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
    if (!signer) {
        return {};
    }
    CRYPT_PROVIDER_CERT* leaf = WTHelperGetProvCertFromChain(signer, 0);
    if (!leaf || !leaf->pCert) {
        return {};
    }
    const DWORD length =
        CertGetNameStringW(leaf->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, nullptr, 0);
    // The sizing call returns the length including the terminating NUL, so 1 means an empty name.
    if (length <= 1) {
        return {};
    }
    std::vector<wchar_t> name(length);
    CertGetNameStringW(leaf->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name.data(), length);
    return std::wstring(name.data());
}

class WinTrustCheck final : public InstallerSignatureCheck
{
public:
    bool isSignedBy(const std::u16string& path, const std::u16string& publisher) override
    {
        const std::wstring file = wide(path);
        WINTRUST_FILE_INFO fileInfo{};
        fileInfo.cbStruct = sizeof(fileInfo);
        fileInfo.pcwszFilePath = file.c_str();

        WINTRUST_DATA data{};
        data.cbStruct = sizeof(data);
        data.dwUIChoice = WTD_UI_NONE;
        data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
        data.dwUnionChoice = WTD_CHOICE_FILE;
        data.pFile = &fileInfo;
        data.dwStateAction = WTD_STATEACTION_VERIFY;
        data.dwProvFlags = WTD_SAFER_FLAG;

        GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
        // INVALID_HANDLE_VALUE as the window means no interactive user, in line with WTD_UI_NONE.
        const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
        bool trusted = false;
        if (status == ERROR_SUCCESS) {
            // The names must match exactly, letter case included.
            trusted = signerName(data.hWVTStateData) == wide(publisher);
        }
        // The state of a verification is kept until it is closed, whatever the outcome.
        data.dwStateAction = WTD_STATEACTION_CLOSE;
        WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
        return trusted;
    }
};

} // namespace

std::unique_ptr<InstallerSignatureCheck> makeWinTrustCheck()
{
    return std::make_unique<WinTrustCheck>();
}

} // namespace qb
