#include "platform/win/keyweave_backend.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace qb {

namespace {

// Our own declarations of the library's plain C exports: each returns nonzero for success.
using TypeTextFn = std::int8_t (*)(const wchar_t* text, std::int32_t delayMs);
using PasteTextFn = std::int8_t (*)(const wchar_t* text);
using NoArgFn = std::int8_t (*)();

std::wstring ownFolder()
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

std::string lastErrorText(const char* what)
{
    return std::string(what) + " (error " + std::to_string(GetLastError()) + ")";
}

// A fresh NUL-terminated copy for each call, freed when the call returns: the library must not
// keep a pointer into our text.
std::vector<wchar_t> terminatedCopy(const std::u16string& text)
{
    std::vector<wchar_t> copy(text.begin(), text.end());
    copy.push_back(L'\0');
    return copy;
}

class KeyweaveBackend final : public InjectionBackend
{
public:
    explicit KeyweaveBackend(HMODULE module) : m_module(module) {}
    ~KeyweaveBackend() override { FreeLibrary(m_module); }

    bool bind(std::string& error)
    {
        return resolve("TypeText", m_typeText, error) && resolve("PasteText", m_pasteText, error) &&
               resolve("SendUndoKeystroke", m_sendUndo, error) &&
               resolve("SendPasteKeystroke", m_sendPaste, error) &&
               resolve("SnapshotClipboard", m_snapshot, error) &&
               resolve("MarkClipboardWritten", m_mark, error) &&
               resolve("RestoreClipboardSnapshot", m_restore, error);
    }

    void typeText(const std::u16string& text, int delayMs, Done done) override
    {
        std::vector<wchar_t> copy = terminatedCopy(text);
        done(m_typeText(copy.data(), delayMs) != 0);
    }
    void pasteText(const std::u16string& text, Done done) override
    {
        std::vector<wchar_t> copy = terminatedCopy(text);
        done(m_pasteText(copy.data()) != 0);
    }
    void sendUndoKeystroke(Done done) override { done(m_sendUndo() != 0); }
    void sendPasteKeystroke(Done done) override { done(m_sendPaste() != 0); }
    bool snapshotClipboard() override { return m_snapshot() != 0; }
    bool markClipboardWritten() override { return m_mark() != 0; }
    bool restoreClipboardSnapshot() override { return m_restore() != 0; }

private:
    template <typename Fn> bool resolve(const char* name, Fn& slot, std::string& error)
    {
        FARPROC address = GetProcAddress(m_module, name);
        if (!address) {
            error = lastErrorText((std::string("keyweave.dll has no export ") + name).c_str());
            return false;
        }
        slot = reinterpret_cast<Fn>(reinterpret_cast<void*>(address));
        return true;
    }

    HMODULE m_module;
    TypeTextFn m_typeText = nullptr;
    PasteTextFn m_pasteText = nullptr;
    NoArgFn m_sendUndo = nullptr;
    NoArgFn m_sendPaste = nullptr;
    NoArgFn m_snapshot = nullptr;
    NoArgFn m_mark = nullptr;
    NoArgFn m_restore = nullptr;
};

} // namespace

std::unique_ptr<InjectionBackend> loadKeyweaveBackend(std::string& error)
{
    const std::wstring folder = ownFolder();
    if (folder.empty()) {
        error = lastErrorText("cannot find the program's own folder");
        return nullptr;
    }
    const std::wstring path = folder + L"keyweave.dll";
    // The full path plus these flags keep the library and its own dependencies out of the
    // current directory and PATH.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr,
                                    LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module) {
        error = lastErrorText("cannot load keyweave.dll");
        return nullptr;
    }
    auto backend = std::make_unique<KeyweaveBackend>(module);
    if (!backend->bind(error)) {
        return nullptr;
    }
    return backend;
}

} // namespace qb
