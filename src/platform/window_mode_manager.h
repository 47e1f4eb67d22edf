#pragma once

#include "platform/window_backend.h"
#include "utils/async.h"

#include <QFuture>
#include <QPromise>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace qb {

// A window of ours shown inside withKeyboardFocus keeps its native id in this property of its
// QWindow (a qulonglong), so that it still counts as ours once it has closed.
inline constexpr char kNativeWindowProperty[] = "qbNativeWindow";

// Switches the system's window (the one handed over to WindowHelper) between view mode, in which
// a click does not take the keyboard focus from the program the user writes in, and edit mode, in
// which it does.
class WindowModeManager
{
public:
    // Made on first use, safely from any thread; the manager itself is used on the user-interface
    // thread.
    static WindowModeManager& instance();

    // Remembers the window of another program that is in front, for enableViewMode.
    void enableEditMode();
    // Without force nothing happens while already in view mode. Leaving edit mode gives the
    // keyboard focus back to the window that was in front when it began, if that window still
    // exists and a window of ours still holds the front: the next click on a button then types
    // where the user was writing.
    void enableViewMode(bool force = false);
    bool isEditMode() const { return m_editMode; }

    // Runs the job (returning a QFuture) with the window able to take the keyboard focus, and
    // gives the job's result or error. Started from view mode, the window returns to view mode
    // afterwards whatever failed, and the window that was in front gets the focus back.
    template <typename Job> auto withKeyboardFocus(Job job) -> std::invoke_result_t<Job>;

    // Drops the instance, so that the next use starts again in view mode (tests).
    static void reset();

private:
    WindowModeManager() = default;

    // The mode flag and the window style alone.
    void switchToEditMode();
    void switchToViewMode(bool force);
    // Brings the window back to the front while a window of ours still holds it.
    static void giveFocusBack(NativeWindow previous);

    // Edit mode plus the focus request; the future fails when the request failed.
    QFuture<void> beginFocus();
    void endFocus();

    template <typename Job> static auto runJob(Job& job) -> std::invoke_result_t<Job>;

    bool m_editMode = false;
    NativeWindow m_previousForeground = 0;
    NativeWindow m_foregroundBeforeEdit = 0;
};

template <typename Job> auto WindowModeManager::runJob(Job& job) -> std::invoke_result_t<Job>
{
    using T = typename FutureValue<std::invoke_result_t<Job>>::type;
    try {
        return job();
    } catch (...) {
        return failedFuture<T>(std::current_exception());
    }
}

template <typename Job> auto WindowModeManager::withKeyboardFocus(Job job) -> std::invoke_result_t<Job>
{
    using T = typename FutureValue<std::invoke_result_t<Job>>::type;
    if (m_editMode) {
        return runJob(job);
    }

    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    auto result = promise->future();
    auto fail = [promise](std::exception_ptr error) {
        promise->setException(error);
        promise->finish();
    };

    beginFocus().then(uiContext(),
                      [this, job = std::move(job), promise, fail](QFuture<void> focused) mutable {
                          try {
                              focused.waitForFinished();
                          } catch (...) {
                              endFocus();
                              fail(std::current_exception());
                              return;
                          }
                          runJob(job).then(uiContext(), [this, promise, fail](QFuture<T> done) {
                              endFocus();
                              try {
                                  done.waitForFinished();
                                  if constexpr (!std::is_void_v<T>) {
                                      if (done.resultCount() == 0) {
                                          throw Error(QStringLiteral("the job gave no result"));
                                      }
                                      promise->addResult(done.result());
                                  }
                              } catch (...) {
                                  fail(std::current_exception());
                                  return;
                              }
                              promise->finish();
                          });
                      });
    return result;
}

} // namespace qb
