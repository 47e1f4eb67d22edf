/*
 * Binds the keyweave injection library's C exports behind the InjectionBackend interface.
 * loadKeyweaveBackend loads the file from the program's folder, then bind looks up each export in
 * turn. The backend owns the module handle and frees it when destroyed, so a backend that fails to
 * bind releases the library as it goes out of scope. Each text call copies the UTF-16 text into a
 * NUL-terminated buffer, calls the export and reports its nonzero-or-zero result through done
 * before returning.
 */
#include "platform/win/keyweave_backend.h"

#include "platform/win/own_folder_library.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace qb {

namespace {

// Our own declarations of the library's plain C exports: each returns nonzero for success.
using TypeTextFn = std::int8_t (*)(const wchar_t* text, std::int32_t delayMs);
using PasteTextFn = std::int8_t (*)(const wchar_t* text);
using NoArgFn = std::int8_t (*)();

// A fresh NUL-terminated copy for each call, freed when the call returns: the library must not
// keep a pointer into our text.
std::vector<wchar_t> terminatedCopy(const std::u16string& text)
{
    // wchar_t is 16 bits on Windows, so each UTF-16 unit, surrogate pairs included, copies across
    // unchanged.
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
        // The && chain stops at the first missing export, leaving error naming that one and the
        // later slots null.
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
        // The export runs to completion before done is called, so done fires exactly once, on the
        // calling thread, before the method returns.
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
        return win::resolveExport(m_module, "keyweave.dll", name, slot, error);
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
    HMODULE module = win::loadFromOwnFolder(L"keyweave.dll", "keyweave.dll", error);
    if (!module) {
        return nullptr;
    }
    auto backend = std::make_unique<KeyweaveBackend>(module);
    // On failure backend is destroyed here, and its destructor frees the module loaded above.
    if (!backend->bind(error)) {
        return nullptr;
    }
    return backend;
}

} // namespace qb
