#pragma once

// Deliberately free of Qt: the Windows backend is plain Win32 and includes only this header.

#include <functional>
#include <memory>
#include <string>

namespace qb {

// The seven operations of the native injection library, as one backend per platform serves them.
class InjectionBackend
{
public:
    // Reports the library's success flag exactly once, on the user-interface thread. A backend
    // that works synchronously calls it before returning.
    using Done = std::function<void(bool ok)>;

    virtual ~InjectionBackend() = default;

    // Types the text into the focused program, waiting delayMs between characters.
    virtual void typeText(const std::u16string& text, int delayMs, Done done) = 0;
    // Pastes the text into the focused program, leaving the user's clipboard as it was.
    virtual void pasteText(const std::u16string& text, Done done) = 0;
    virtual void sendUndoKeystroke(Done done) = 0;
    virtual void sendPasteKeystroke(Done done) = 0;

    // Saves every format of the clipboard.
    virtual bool snapshotClipboard() = 0;
    // Tells the backend that the system has just put its own content on the clipboard.
    virtual bool markClipboardWritten() = 0;
    // Puts the saved contents back, unless another program took the clipboard meanwhile.
    virtual bool restoreClipboardSnapshot() = 0;
};

// Makes the backend on first use; on failure returns nullptr and describes why in error.
using InjectionBackendFactory = std::function<std::unique_ptr<InjectionBackend>(std::string& error)>;

// Chosen once at start-up by the program (or a test); until then loading fails.
void setInjectionBackendFactory(InjectionBackendFactory factory);

} // namespace qb
