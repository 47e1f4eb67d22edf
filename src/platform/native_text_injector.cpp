/*
 * Owns the one NativeTextInjector, built lazily from the installed backend factory, and wraps the
 * backend's callback operations in futures. instance() loads under a mutex and throws Error when
 * no backend can be made; installing a factory drops the loaded injector so the next instance()
 * call builds from the new one. Typing, pasting and keystrokes go through call(), which turns one
 * done report or one thrown exception into a finished QFuture<bool> and logs reported failures.
 * pasteImage chains a clipboard snapshot, the image write, a pause, a paste keystroke, another
 * pause and the restore.
 */
#include "platform/native_text_injector.h"

#include "utils/async.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QPromise>

#include <chrono>
#include <mutex>

namespace qb {

namespace {

InjectionBackendFactory& injectionBackendFactory()
{
    // Empty until setInjectionBackendFactory runs; instance() treats an empty factory as a load
    // failure.
    static InjectionBackendFactory factory;
    return factory;
}

// The injector loaded on first use, under its lock, so that two threads cannot each load one.
struct LoadedInjector
{
    std::mutex lock;
    std::unique_ptr<NativeTextInjector> injector;
};

LoadedInjector& loadedInstance()
{
    static LoadedInjector loaded;
    return loaded;
}

std::u16string toUtf16(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

constexpr std::chrono::milliseconds kImagePastePause{150};

} // namespace

void setInjectionBackendFactory(InjectionBackendFactory factory)
{
    injectionBackendFactory() = std::move(factory);
    // Dropping the loaded injector makes the new factory take effect; otherwise an injector from
    // the old one would keep serving.
    NativeTextInjector::reset();
}

NativeTextInjector& NativeTextInjector::instance()
{
    LoadedInjector& loaded = loadedInstance();
    const std::lock_guard<std::mutex> locked(loaded.lock);
    auto& injector = loaded.injector;
    if (injector) {
        return *injector;
    }
    std::string error;
    std::unique_ptr<InjectionBackend> backend;
    if (injectionBackendFactory()) {
        try {
            // An exception from the factory becomes the error text, so it surfaces as the same
            // Error as a nullptr result.
            backend = injectionBackendFactory()(error);
        } catch (const std::exception& e) {
            error = e.what();
        }
    } else {
        error = "no injection library for this platform";
    }
    if (!backend) {
        // A factory that gives no reason yields "library not loaded".
        const QString message =
            QString::fromStdString(error.empty() ? std::string("library not loaded") : error);
        qbWarning(lcPlatform) << "Error loading DLL: " << message;
        // Nothing is kept on failure, so every later call tries the factory again.
        throw Error(message);
    }
    injector.reset(new NativeTextInjector(std::move(backend)));
    return *injector;
}

void NativeTextInjector::reset()
{
    LoadedInjector& loaded = loadedInstance();
    const std::lock_guard<std::mutex> locked(loaded.lock);
    loaded.injector.reset();
}

NativeTextInjector::NativeTextInjector(std::unique_ptr<InjectionBackend> backend)
    : m_backend(std::move(backend))
{}

NativeTextInjector::~NativeTextInjector() = default;

bool NativeTextInjector::checked(const char* exportName, bool ok)
{
    if (!ok) {
        qbWarning(lcPlatform) << exportName << " reported failure";
    }
    return ok;
}

QFuture<bool>
NativeTextInjector::call(const char* exportName,
                         const std::function<void(InjectionBackend&, InjectionBackend::Done)>& invoke)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    bool reported = false;
    try {
        // reported is captured by value into this callback, and the mutable lambda flips its own
        // copy on the first report.
        invoke(*m_backend, [this, exportName, promise, reported](bool ok) mutable {
            // A backend that reports twice would otherwise add a second result.
            if (reported) {
                return;
            }
            reported = true;
            promise->addResult(checked(exportName, ok));
            promise->finish();
        });
    } catch (...) {
        // A backend that throws instead of reporting fails the future with its exception rather
        // than leaving it pending.
        promise->setException(std::current_exception());
        promise->finish();
    }
    return future;
}

QFuture<bool> NativeTextInjector::inject(const QString& text, int delayMs, bool usePaste)
{
    if (text.isEmpty()) {
        // Empty text never reaches the backend and counts as a failure.
        return readyFuture(false);
    }
    return usePaste ? pasteText(text) : typeText(text, delayMs);
}

QFuture<bool> NativeTextInjector::typeText(const QString& text, int delayMs)
{
    // The backend gets its own copy of the text; it must not keep a pointer into ours.
    return call("TypeText",
                [text = toUtf16(text), delayMs](InjectionBackend& b, InjectionBackend::Done done) {
                    b.typeText(text, delayMs, std::move(done));
                });
}

QFuture<bool> NativeTextInjector::pasteText(const QString& text)
{
    return call("PasteText", [text = toUtf16(text)](InjectionBackend& b, InjectionBackend::Done done) {
        b.pasteText(text, std::move(done));
    });
}

QFuture<bool> NativeTextInjector::sendUndo()
{
    return call("SendUndoKeystroke", [](InjectionBackend& b, InjectionBackend::Done done) {
        b.sendUndoKeystroke(std::move(done));
    });
}

QFuture<bool> NativeTextInjector::sendPaste()
{
    return call("SendPasteKeystroke", [](InjectionBackend& b, InjectionBackend::Done done) {
        b.sendPasteKeystroke(std::move(done));
    });
}

bool NativeTextInjector::snapshotClipboard()
{
    return checked("SnapshotClipboard", m_backend->snapshotClipboard());
}

bool NativeTextInjector::markClipboardWritten()
{
    return checked("MarkClipboardWritten", m_backend->markClipboardWritten());
}

bool NativeTextInjector::restoreClipboardSnapshot()
{
    return checked("RestoreClipboardSnapshot", m_backend->restoreClipboardSnapshot());
}

QFuture<bool> NativeTextInjector::pasteImage(const std::function<bool()>& writeClipboard)
{
    // A failed snapshot is only logged; the image is still pasted, but nothing is marked or
    // restored afterwards.
    const bool snapshotTaken = snapshotClipboard();
    auto restore = [this, snapshotTaken] {
        if (snapshotTaken) {
            restoreClipboardSnapshot();
        }
    };

    bool written = false;
    try {
        written = writeClipboard();
    } catch (...) {
        restore();
        // The clipboard is put back before the exception is handed to the caller.
        return failedFuture<bool>(std::current_exception());
    }
    if (!written) {
        qbWarning(lcPlatform) << "Image could not be put on the clipboard";
        restore();
        return readyFuture(false);
    }
    if (snapshotTaken) {
        // Tells the backend the image is the system's own write, which the later restore relies on
        // to judge whether another program took the clipboard meanwhile.
        markClipboardWritten();
    }

    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> result = promise->future();
    // Every error path after the write goes through here, so the snapshot is restored before the
    // future fails.
    auto fail = [promise, restore](std::exception_ptr error) {
        restore();
        promise->setException(std::move(error));
        promise->finish();
    };

    // Waits 150 ms between writing the image and sending the paste keystroke, and again before
    // restoring.
    Scheduler::current()
        .delay(kImagePastePause)
        .then(uiContext(), [this, promise, restore, fail](QFuture<void> paused) {
            try {
                // Rethrows an error from the delay, which the outer catch turns into a failed
                // future.
                paused.waitForFinished();
                sendPaste().then(uiContext(), [promise, restore, fail](QFuture<bool> pasted) {
                    bool ok = false;
                    try {
                        pasted.waitForFinished();
                        // A finished future with no result counts as false rather than throwing.
                        ok = pasted.resultCount() > 0 && pasted.result();
                    } catch (...) {
                        fail(std::current_exception());
                        return;
                    }
                    // The second pause and the restore happen on both a reported success and a
                    // reported failure; the result carries the keystroke's flag.
                    Scheduler::current()
                        .delay(kImagePastePause)
                        .then(uiContext(), [promise, restore, ok](QFuture<void>) {
                            restore();
                            promise->addResult(ok);
                            promise->finish();
                        });
                });
            } catch (...) {
                fail(std::current_exception());
            }
        });
    return result;
}

} // namespace qb
