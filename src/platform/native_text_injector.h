#pragma once

#include "platform/injection_backend.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <memory>

namespace qb {

// The bridge to the native injection library. Created on first use; when the library cannot be
// loaded, instance() throws and nothing is kept, so the next use tries again. instance() may be
// reached from any thread; the injector is used on the user-interface thread.
class NativeTextInjector
{
public:
    static NativeTextInjector& instance();

    // False at once for an empty text; else pastes or types it.
    QFuture<bool> inject(const QString& text, int delayMs, bool usePaste);
    QFuture<bool> typeText(const QString& text, int delayMs);
    QFuture<bool> pasteText(const QString& text);
    QFuture<bool> sendUndo();
    QFuture<bool> sendPaste();

    bool snapshotClipboard();
    bool markClipboardWritten();
    bool restoreClipboardSnapshot();

    // Pastes an image: snapshot, writeClipboard puts the image on the clipboard, mark, 150 ms,
    // paste keystroke, 150 ms, restore. Once the snapshot succeeded the clipboard is restored
    // whatever fails later. True when the image was written and the paste keystroke sent.
    QFuture<bool> pasteImage(const std::function<bool()>& writeClipboard);

    // Drops the loaded backend, so that the next use loads again (tests, and a new factory).
    static void reset();

    ~NativeTextInjector();

private:
    explicit NativeTextInjector(std::unique_ptr<InjectionBackend> backend);
    QFuture<bool> call(const char* exportName,
                       const std::function<void(InjectionBackend&, InjectionBackend::Done)>& invoke);
    bool checked(const char* exportName, bool ok);

    std::unique_ptr<InjectionBackend> m_backend;
};

} // namespace qb
