/*
 * Runs output jobs one after another on the injection queue. Each job either sends to the focused
 * window, or first brings another program's window to the front and then sends. run() waits for
 * the job on the user-interface thread. It turns any exception into a log line and a call to the
 * failure handler, so the returned future ends without error.
 */
#include "services/output_service.h"

#include "platform/foreign_window_tracker.h"
#include "platform/injection_coordinator.h"
#include "platform/native_text_injector.h"
#include "platform/window_helper.h"
#include "services/button_output.h"
#include "services/text_output.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <chrono>

namespace qb {

OutputService::OutputService(InjectionCoordinator& queue) : m_queue(queue) {}

OutputService& OutputService::instance()
{
    static OutputService service(InjectionCoordinator::instance());
    return service;
}

QFuture<void> OutputService::run(OutputJob job, FailureHandler onFailure)
{
    // Read before the job is moved into the queued lambda, to pick the log wording afterwards.
    const bool into = job.into != 0;
    QFuture<void> running = m_queue.run(
        [job = std::move(job)]() -> QFuture<void> { return job.into != 0 ? sendInto(job) : send(job); });
    return running.then(uiContext(), [into, onFailure = std::move(onFailure)](QFuture<void> done) {
        try {
            // Rethrows whatever the job's future ended with; catching it here keeps the
            // continuation's future from failing.
            done.waitForFinished();
        } catch (...) {
            const QString reason = describeError(std::current_exception());
            qbWarning(lcServices) << (into ? "Sending into another program's window failed: "
                                           : "An output job failed: ")
                                  << reason;
            if (onFailure) {
                onFailure(reason);
            }
        }
    });
}

QFuture<void> OutputService::send(const OutputJob& job)
{
    if (job.kind == OutputJob::Kind::undo) {
        return NativeTextInjector::instance().sendUndo().then(uiContext(), [](bool sent) {
            if (!sent) {
                throw Error(QStringLiteral("the undo keystroke did not go out"));
            }
        });
    }
    const QString text = job.text ? job.text() : QString();
    // A missing text function or an empty text queues nothing and finishes at once.
    if (text.isEmpty()) {
        return readyFuture();
    }
    const OutputPace pace = job.pace ? job.pace() : OutputPace{};
    if (job.kind == OutputJob::Kind::buttonOutput) {
        return ButtonOutput::send(text, pace);
    }
    return TextOutput::send(text, pace);
}

QFuture<void> OutputService::sendInto(const OutputJob& job)
{
    WindowHelper::setForegroundWindow(job.into);
    // Waits kHandOverMs (50 ms) for the window to take the focus before checking and sending;
    // unwrap flattens the nested future so callers wait for the send itself.
    return Scheduler::current()
        .delay(std::chrono::milliseconds(kHandOverMs))
        .then(uiContext(),
              [job](const QFuture<void>&) {
                  // Typed into our own window, the text would land in our own fields.
                  if (ForeignWindowTracker::isOwnWindow(WindowHelper::getForegroundWindow())) {
                      throw Error(QStringLiteral("our own window is in front"));
                  }
                  return send(job);
              })
        .unwrap();
}

} // namespace qb
