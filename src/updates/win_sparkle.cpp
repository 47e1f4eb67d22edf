/*
 * Adapts the platform's update library, loaded through the factory that setUpdateLibraryFactory
 * installs, to the static WinSparkle functions. initialize loads the library once, hands it the
 * application details, the feed address and three callbacks, and keeps it in startedLibrary only
 * after init succeeded; the other calls reach it through library(), which throws when nothing was
 * started, and each logs an exception instead of passing it on. Callbacks arrive on the library's
 * own thread and are queued to the Qt application's thread, where the hook runs only while
 * callbacksOpen is true.
 */
#include "updates/win_sparkle.h"

#include "updates/update_feed.h"
#include "utils/async.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <memory>

namespace qb {

namespace {

UpdateLibraryFactory& libraryFactory()
{
    static UpdateLibraryFactory factory;
    return factory;
}

// Set only once the library has started.
std::unique_ptr<UpdateLibrary>& startedLibrary()
{
    static std::unique_ptr<UpdateLibrary> library;
    return library;
}

// Read on the library's thread; a callback that arrives after cleanup is dropped.
std::atomic<bool> callbacksOpen{false};

// Throws, so each caller's catch logs a missing start like any other library failure.
UpdateLibrary& library()
{
    auto& library = startedLibrary();
    if (!library) {
        throw Error(QStringLiteral("WinSparkle is not initialized"));
    }
    return *library;
}

void logFailure(const char* text)
{
    qbWarning(lcUpdates) << text << logText(std::current_exception());
}

// The hook is captured by reference, so what runs is the value it holds when the queued call runs,
// not when the callback arrived.
void runOnUiThread(std::function<void()>& hook)
{
    // Tested here and again on the UI thread, since cleanup may run between the two.
    if (!callbacksOpen.load()) {
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        return;
    }
    // QueuedConnection posts the call to the thread of the application object instead of running
    // it on the library's thread.
    QMetaObject::invokeMethod(
        app,
        [&hook] {
            // A copy, so that a hook which replaces itself finishes running.
            const std::function<void()> run = hook;
            if (callbacksOpen.load() && run) {
                run();
            }
        },
        Qt::QueuedConnection);
}

} // namespace

bool WinSparkle::isAvailable()
{
    return static_cast<bool>(libraryFactory());
}

void setUpdateLibraryFactory(UpdateLibraryFactory factory)
{
    libraryFactory() = std::move(factory);
}

bool WinSparkle::initialize(const QString& version, const QString& feedUrl)
{
    try {
        // A second call succeeds without change, keeping the first version and feed.
        if (startedLibrary()) {
            return true;
        }
        if (!libraryFactory()) {
            throw Error(QStringLiteral("the update library is not available on this platform"));
        }
        std::string error;
        std::unique_ptr<UpdateLibrary> loaded = libraryFactory()(error);
        if (!loaded) {
            throw Error(QString::fromStdString(error.empty() ? std::string("library not loaded") : error));
        }
        loaded->setAppDetails(kUpdateCompanyName, kUpdateAppName, version.toStdU16String());
        loaded->setAppcastUrl(feedUrl.toStdString());
        // Opened before the callbacks are registered and init runs, so an update found at once is
        // not dropped; the catch closes them again on failure.
        callbacksOpen.store(true);
        loaded->setDidFindUpdateCallback(&WinSparkle::onDidFindUpdate);
        loaded->setUpdateDismissedCallback(&WinSparkle::onUpdateDismissed);
        loaded->setUpdateCancelledCallback(&WinSparkle::onUpdateCancelled);
        loaded->init();
        // Kept only after init succeeded; on any failure the loaded library is destroyed and
        // library() keeps throwing.
        startedLibrary() = std::move(loaded);
        return true;
    } catch (...) {
        callbacksOpen.store(false);
        logFailure("❌ Failed to initialize WinSparkle: ");
        return false;
    }
}

void WinSparkle::setUpdateCheckInterval()
{
    try {
        library().setUpdateCheckInterval(kUpdateCheckIntervalSeconds);
    } catch (...) {
        logFailure("❌ Failed to set update interval: ");
    }
}

void WinSparkle::setAutomaticCheckEnabled(bool enabled)
{
    try {
        library().setAutomaticCheckForUpdates(enabled ? 1 : 0);
    } catch (...) {
        logFailure("❌ Failed to set automatic check: ");
    }
}

bool WinSparkle::getAutomaticCheckEnabled()
{
    try {
        // Any value but 1 reads as disabled.
        return library().automaticCheckForUpdates() == 1;
    } catch (...) {
        logFailure("❌ Failed to get automatic check status: ");
        return false;
    }
}

void WinSparkle::cleanup()
{
    try {
        library().cleanup();
    } catch (...) {
        logFailure("❌ Failed to cleanup WinSparkle: ");
    }
    // The callbacks are closed and the library released even when cleanup threw.
    callbacksOpen.store(false);
    startedLibrary().reset();
}

void WinSparkle::onDidFindUpdate()
{
    runOnUiThread(onUpdateFound);
}

void WinSparkle::onUpdateDismissed()
{
    runOnUiThread(onUpdateClosed);
}

// A cancelled update runs the same hook as a dismissed one.
void WinSparkle::onUpdateCancelled()
{
    runOnUiThread(onUpdateClosed);
}

} // namespace qb
