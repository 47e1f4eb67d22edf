#pragma once

#include "platform/injection_speed.h"
#include "platform/window_backend.h"

#include <QFuture>
#include <QString>

#include <functional>

namespace qb {

class InjectionCoordinator;

// One output job for the injection queue. What it sends is read when the job starts, not when it
// is queued: a date waiting behind a long text is the date the job runs at.
struct OutputJob
{
    enum class Kind
    {
        // Typed or pasted through the variables.
        text,
        // A button's output: a whole-output image, file or link token pastes or opens it.
        buttonOutput,
        // The undo keystroke; the text is not read.
        undo
    };
    Kind kind = Kind::text;
    // An empty text sends nothing.
    std::function<QString()> text;
    // The settings' speed; the automatic speed when none is given.
    std::function<OutputPace()> pace;
    // Another program's window to send into: brought to the front first, and the job fails when a
    // window of ours is in front after the hand-over. 0 sends to the window that has the focus.
    NativeWindow into = 0;
};

// The one road for every output: the job runs on the injection queue behind every earlier one, and
// its failure reaches the caller's one handler, which the views turn into the red notice bar.
class OutputService
{
public:
    // Why the job failed, for the caller's notice; already logged by the service.
    using FailureHandler = std::function<void(const QString& reason)>;

    // How long the window brought to the front is given to take the keyboard focus.
    static constexpr int kHandOverMs = 50;

    explicit OutputService(InjectionCoordinator& queue);
    // The program's service, on the program's injection queue.
    static OutputService& instance();

    // Queues the job. The future completes once the job has run and never fails: a failure is
    // logged and handed to onFailure (when given) first.
    QFuture<void> run(OutputJob job, FailureHandler onFailure);

private:
    static QFuture<void> send(const OutputJob& job);
    static QFuture<void> sendInto(const OutputJob& job);

    InjectionCoordinator& m_queue;
};

} // namespace qb
