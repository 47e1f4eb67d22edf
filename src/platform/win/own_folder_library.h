#pragma once

// Win32 only: loading a library of ours from the program's own folder.

#include <windows.h>

#include <string>
#include <vector>

namespace qb::win {

inline std::string lastErrorText(const std::string& what)
{
    return what + " (error " + std::to_string(GetLastError()) + ")";
}

// The folder of the running program, with a trailing separator; empty when it cannot be found.
inline std::wstring ownFolder()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            std::wstring path(buffer.data(), length);
            const auto slash = path.find_last_of(L"\\/");
            return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Loads fileName from the program's own folder, never from the DLL search path: the full path
// plus these flags keep the library and its own dependencies out of the current directory and PATH.
inline HMODULE loadFromOwnFolder(const wchar_t* fileName, const char* displayName, std::string& error)
{
    const std::wstring folder = ownFolder();
    if (folder.empty()) {
        error = lastErrorText("cannot find the program's own folder");
        return nullptr;
    }
    const std::wstring path = folder + fileName;
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr,
                                    LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module) {
        error = lastErrorText(std::string("cannot load ") + displayName);
    }
    return module;
}

// Looks one export up into slot; on failure says which one is missing.
template <typename Fn>
bool resolveExport(HMODULE module, const char* displayName, const char* name, Fn& slot, std::string& error)
{
    FARPROC address = GetProcAddress(module, name);
    if (!address) {
        error = lastErrorText(std::string(displayName) + " has no export " + name);
        return false;
    }
    slot = reinterpret_cast<Fn>(reinterpret_cast<void*>(address));
    return true;
}

} // namespace qb::win
