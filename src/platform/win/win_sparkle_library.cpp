/*
 * Wraps the WinSparkle update library's C functions behind the UpdateLibrary interface.
 * loadWinSparkleLibrary loads the DLL from the program's folder, and bind resolves all ten
 * functions, stopping at the first missing one with its name in error. A library object is
 * returned only once every slot is filled, so the overrides call their pointers without checks.
 * The object owns the module handle and frees it on destruction, which also happens when binding
 * fails.
 */
#include "platform/win/win_sparkle_library.h"

#include "platform/win/own_folder_library.h"

#include <windows.h>

#include <stdexcept>
#include <vector>

namespace qb {

namespace {

// Our own declarations of the library's C functions.
using VoidFn = void(__cdecl*)();
using SetAppDetailsFn = void(__cdecl*)(const wchar_t* company, const wchar_t* app, const wchar_t* version);
using SetAppcastUrlFn = void(__cdecl*)(const char* url);
using SetIntFn = void(__cdecl*)(int value);
using GetIntFn = int(__cdecl*)();
using SetCallbackFn = void(__cdecl*)(VoidFn callback);

std::vector<wchar_t> terminated(const std::u16string& text)
{
    // wchar_t is 16 bits on Windows, so each UTF-16 unit carries over unchanged before the
    // terminating NUL is appended.
    std::vector<wchar_t> copy(text.begin(), text.end());
    copy.push_back(L'\0');
    return copy;
}

class WinSparkleLibrary final : public UpdateLibrary
{
public:
    explicit WinSparkleLibrary(HMODULE module) : m_module(module) {}
    ~WinSparkleLibrary() override { FreeLibrary(m_module); }

    bool bind(std::string& error)
    {
        // Each resolve returns false at the first missing export, so the later slots stay null and
        // error names only that one.
        return resolve("win_sparkle_init", m_init, error) &&
               resolve("win_sparkle_cleanup", m_cleanup, error) &&
               resolve("win_sparkle_set_app_details", m_setAppDetails, error) &&
               resolve("win_sparkle_set_appcast_url", m_setAppcastUrl, error) &&
               resolve("win_sparkle_set_automatic_check_for_updates", m_setAutomaticCheck, error) &&
               resolve("win_sparkle_get_automatic_check_for_updates", m_getAutomaticCheck, error) &&
               resolve("win_sparkle_set_update_check_interval", m_setCheckInterval, error) &&
               resolve("win_sparkle_set_did_find_update_callback", m_setDidFind, error) &&
               resolve("win_sparkle_set_update_dismissed_callback", m_setDismissed, error) &&
               resolve("win_sparkle_set_update_cancelled_callback", m_setCancelled, error);
    }

    void setAppDetails(const std::u16string& companyName, const std::u16string& appName,
                       const std::u16string& version) override
    {
        // Fresh copies, freed when the call returns: the library copies what it keeps.
        std::vector<wchar_t> company = terminated(companyName);
        std::vector<wchar_t> app = terminated(appName);
        std::vector<wchar_t> versionText = terminated(version);
        m_setAppDetails(company.data(), app.data(), versionText.data());
    }
    // The URL goes through as its own NUL-terminated narrow buffer, with no conversion.
    void setAppcastUrl(const std::string& url) override { m_setAppcastUrl(url.c_str()); }
    // The three callback setters forward the pointer unchanged; no callback state is kept on this
    // side.
    void setDidFindUpdateCallback(Callback callback) override { m_setDidFind(callback); }
    void setUpdateDismissedCallback(Callback callback) override { m_setDismissed(callback); }
    void setUpdateCancelledCallback(Callback callback) override { m_setCancelled(callback); }
    void init() override { m_init(); }
    void cleanup() override { m_cleanup(); }
    // The state and interval integers pass through unchanged; no range is checked here.
    void setAutomaticCheckForUpdates(int state) override { m_setAutomaticCheck(state); }
    int automaticCheckForUpdates() override { return m_getAutomaticCheck(); }
    void setUpdateCheckInterval(int seconds) override { m_setCheckInterval(seconds); }

private:
    template <typename Fn> bool resolve(const char* name, Fn& slot, std::string& error)
    {
        return win::resolveExport(m_module, "WinSparkle.dll", name, slot, error);
    }

    HMODULE m_module;
    VoidFn m_init = nullptr;
    VoidFn m_cleanup = nullptr;
    SetAppDetailsFn m_setAppDetails = nullptr;
    SetAppcastUrlFn m_setAppcastUrl = nullptr;
    SetIntFn m_setAutomaticCheck = nullptr;
    GetIntFn m_getAutomaticCheck = nullptr;
    SetIntFn m_setCheckInterval = nullptr;
    SetCallbackFn m_setDidFind = nullptr;
    SetCallbackFn m_setDismissed = nullptr;
    SetCallbackFn m_setCancelled = nullptr;
};

} // namespace

std::unique_ptr<UpdateLibrary> loadWinSparkleLibrary(std::string& error)
{
    HMODULE module = win::loadFromOwnFolder(L"WinSparkle.dll", "WinSparkle.dll", error);
    if (!module) {
        return nullptr;
    }
    auto library = std::make_unique<WinSparkleLibrary>(module);
    // When an export is missing, library goes out of scope here and its destructor frees the
    // module, leaving error as bind set it.
    if (!library->bind(error)) {
        return nullptr;
    }
    return library;
}

} // namespace qb
