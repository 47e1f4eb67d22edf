#pragma once

#include "platform/injection_backend.h"

#include <memory>
#include <string>

typedef struct _XDisplay Display; // NOLINT(bugprone-reserved-identifier): Xlib's own name

namespace qb {

class X11Clipboard;
class X11Typer;

// Types with XTest on its own connection and worker thread, pastes through Qt's clipboard (or the
// PRIMARY selection) with the keystroke that suits the focused program.
class X11InjectionBackend final : public InjectionBackend
{
public:
    // Needs a QGuiApplication on the xcb platform. nullptr and a reason when the display, XTest
    // or XKB is missing.
    static std::unique_ptr<X11InjectionBackend> create(std::string& error);
    // Types on the named display; the clipboard is still Qt's.
    static std::unique_ptr<X11InjectionBackend> create(const std::string& displayName, std::string& error);

    ~X11InjectionBackend() override;

    void typeText(const std::u16string& text, int delayMs, Done done) override;
    void pasteText(const std::u16string& text, Done done) override;
    void sendUndoKeystroke(Done done) override;
    void sendPasteKeystroke(Done done) override;
    bool snapshotClipboard() override;
    bool markClipboardWritten() override;
    bool restoreClipboardSnapshot() override;

    // How long a paste waits for the target to ask for the content. After the target's read the
    // content stays until no program has asked for it for kPasteSettleMs (the target may ask for
    // several formats, and a clipboard manager may be reading it format by format), but at most
    // kPasteQuietBoundMs, so that a program that keeps asking cannot hold the user's clipboard.
    static constexpr int kPasteReadTimeoutMs = 1500;
    static constexpr int kPasteSettleMs = 150;
    static constexpr int kPasteQuietBoundMs = 1000;
    // How long a paste keeps claiming the clipboard while the server refuses the claim.
    static constexpr int kPasteClaimBoundMs = 1000;

private:
    X11InjectionBackend(std::unique_ptr<X11Typer> typer, std::shared_ptr<X11Clipboard> clipboard,
                        std::shared_ptr<X11Clipboard> primary, Display* qtDisplay);

    // Shared with the waits of a paste, which end quietly once the backend is gone.
    std::shared_ptr<X11Typer> m_typer;
    std::shared_ptr<X11Clipboard> m_clipboard;
    // The PRIMARY selection, which xterm and rxvt paste from.
    std::shared_ptr<X11Clipboard> m_primary;
    // Qt's connection, to read the focused window's class.
    Display* m_qtDisplay;
};

} // namespace qb
