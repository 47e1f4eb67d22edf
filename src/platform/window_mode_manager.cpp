#include "platform/window_mode_manager.h"

#include "platform/window_helper.h"
#include "utils/log.h"

#include <QGuiApplication>
#include <QWindow>

#include <mutex>

namespace qb {

namespace {
// The manager made on first use, under its lock, so that two threads cannot each make one.
struct CurrentManager
{
    std::mutex lock;
    std::unique_ptr<WindowModeManager> manager;
};

CurrentManager& current()
{
    static CurrentManager current;
    return current;
}
// Whether the window is one of this program's: the root window, or a dialog of ours that was in
// front until it closed (the window manager may not have moved the focus on yet). A closed dialog
// may have lost its native window already; it keeps its id in a property.
bool isOurs(NativeWindow window, NativeWindow own)
{
    if (window == own) {
        return true;
    }
    const QList<QWindow*> windows = QGuiApplication::allWindows();
    return std::any_of(windows.begin(), windows.end(), [window](QWindow* w) {
        const NativeWindow id = w->handle() ? static_cast<NativeWindow>(w->winId())
                                            : w->property(kNativeWindowProperty).value<qulonglong>();
        return id == window;
    });
}

} // namespace

WindowModeManager& WindowModeManager::instance()
{
    CurrentManager& shared = current();
    const std::lock_guard<std::mutex> locked(shared.lock);
    if (!shared.manager) {
        shared.manager.reset(new WindowModeManager());
    }
    return *shared.manager;
}

void WindowModeManager::reset()
{
    CurrentManager& shared = current();
    const std::lock_guard<std::mutex> locked(shared.lock);
    shared.manager.reset();
}

void WindowModeManager::enableEditMode()
{
    if (m_editMode) {
        return;
    }
    // A click on our window in view mode leaves the focus where it was: the window in front is
    // the other program's, unless the user had already come to ours.
    const NativeWindow front = windowBackend().foregroundWindow();
    m_foregroundBeforeEdit = isOurs(front, WindowHelper::ownWindow()) ? 0 : front;
    switchToEditMode();
}

void WindowModeManager::enableViewMode(bool force)
{
    if (!force && !m_editMode) {
        return;
    }
    const bool leavesEditMode = m_editMode;
    const NativeWindow previous = std::exchange(m_foregroundBeforeEdit, 0);
    switchToViewMode(force);
    // Without a window of ours there is nothing that could hold the front.
    if (leavesEditMode && WindowHelper::ownWindow() != 0) {
        giveFocusBack(previous);
    }
}

void WindowModeManager::switchToEditMode()
{
    if (m_editMode) {
        return;
    }
    m_editMode = true;
    if (const NativeWindow handle = WindowHelper::ownWindow()) {
        WindowBackend& backend = windowBackend();
        const std::intptr_t style = backend.readExtendedStyle(handle);
        backend.writeExtendedStyle(handle, style & ~(window_style::kNoActivate | window_style::kTransparent));
    }
}

void WindowModeManager::switchToViewMode(bool force)
{
    if (!force && !m_editMode) {
        return;
    }
    m_editMode = false;
    if (const NativeWindow handle = WindowHelper::ownWindow()) {
        WindowBackend& backend = windowBackend();
        const std::intptr_t style = backend.readExtendedStyle(handle);
        backend.writeExtendedStyle(handle, (style & ~window_style::kTransparent) | window_style::kNoActivate |
                                               window_style::kAppWindow);
    }
}

void WindowModeManager::giveFocusBack(NativeWindow previous)
{
    const NativeWindow own = WindowHelper::ownWindow();
    if (previous == 0 || previous == own) {
        return;
    }
    // Only while our window still holds the front: the user may have gone elsewhere meanwhile.
    WindowBackend& backend = windowBackend();
    const NativeWindow front = backend.foregroundWindow();
    if ((front == 0 || isOurs(front, own)) && backend.windowExists(previous)) {
        backend.setForegroundWindow(previous);
    }
}

QFuture<void> WindowModeManager::beginFocus()
{
    WindowBackend& backend = windowBackend();
    m_previousForeground = backend.foregroundWindow();
    switchToEditMode();

    const NativeWindow handle = WindowHelper::ownWindow();
    if (handle == 0) {
        return readyFuture();
    }
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> result = promise->future();
    try {
        backend.requestFocus(handle, [promise, reported = false](bool ok) mutable {
            if (reported) {
                return;
            }
            reported = true;
            // A refused request still leaves a usable window: edit mode lets a click focus it.
            if (!ok) {
                qbWarning(lcPlatform) << "The window manager did not give the window the focus";
            }
            promise->finish();
        });
    } catch (...) {
        promise->setException(std::current_exception());
        promise->finish();
    }
    return result;
}

void WindowModeManager::endFocus()
{
    switchToViewMode(false);
    giveFocusBack(std::exchange(m_previousForeground, 0));
}

} // namespace qb
