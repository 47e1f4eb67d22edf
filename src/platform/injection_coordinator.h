#pragma once

#include "utils/async.h"

#include <QFuture>
#include <QPromise>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

namespace qb {

// Runs output jobs strictly one after another, so two clicks never interleave their keystrokes.
// A failed job never blocks the jobs behind it; its own caller gets the error.
class InjectionCoordinator
{
public:
    static InjectionCoordinator& instance();

    // job: a callable giving QFuture<T>. It starts once every job queued before it has finished.
    template <typename Job> auto run(Job job) -> decltype(job())
    {
        using Future = decltype(job());
        using T = typename FutureValue<Future>::type;
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        Future result = promise->future();
        enqueue([job = std::move(job), promise]() mutable -> QFuture<void> {
            Future running;
            try {
                running = job();
            } catch (...) {
                settle(promise, std::current_exception());
                return readyFuture();
            }
            return running.then(uiContext(), [promise](Future done) {
                try {
                    done.waitForFinished();
                } catch (...) {
                    settle(promise, std::current_exception());
                    return;
                }
                if constexpr (std::is_void_v<T>) {
                    promise->finish();
                } else if (done.resultCount() > 0) {
                    promise->addResult(done.result());
                    promise->finish();
                } else {
                    settle(promise, std::make_exception_ptr(Error(QStringLiteral("job cancelled"))));
                }
            });
        });
        return result;
    }

    // Jobs queued or running.
    int pending() const { return static_cast<int>(m_queue.size()) + (m_running ? 1 : 0); }

private:
    InjectionCoordinator() = default;

    template <typename T>
    static void settle(const std::shared_ptr<QPromise<T>>& promise, std::exception_ptr error)
    {
        promise->setException(error);
        promise->finish();
    }

    void enqueue(std::function<QFuture<void>()> step);
    void startNext();

    std::deque<std::function<QFuture<void>()>> m_queue;
    bool m_running = false;
};

} // namespace qb
