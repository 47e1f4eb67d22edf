#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QLoggingCategory>
#include <QPromise>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace qb {

// The error type that asynchronous operations of the system fail with.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// The value type of a QFuture type.
template <typename F> struct FutureValue;
template <typename T> struct FutureValue<QFuture<T>>
{
    using type = T;
};

// Continuations run on the user-interface thread, as all application code does.
inline QObject* uiContext()
{
    return QCoreApplication::instance();
}

// Runs work on the user-interface thread; callable from any thread. The work waits in a queue
// under a standard mutex, and the call that wakes the user-interface thread carries nothing:
// ThreadSanitizer sees that hand-over, where Qt's own event queue takes locks it cannot see, so
// data a worker passes here reaches the other thread visibly ordered.
void postToUiThread(std::function<void()> work);

// Text of whatever an exception pointer holds.
QString describeError(const std::exception_ptr& error);

// A logging category as Q_DECLARE_LOGGING_CATEGORY declares it (see utils/log.h).
using LogCategory = const QLoggingCategory& (*)();

// Logs context and the text of error as a warning of category.
void logError(LogCategory category, const char* context, const std::exception_ptr& error);

// Runs body and turns whatever it throws into a warning of category after context: the result is
// the body's value (true for a body returning nothing), or nothing when it threw. Continuations and handlers
// use it instead of their own try/catch, so a failure always reaches the log.
template <typename F> auto tryLogged(LogCategory category, const char* context, F&& body)
{
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
        try {
            body();
            return true;
        } catch (...) {
            logError(category, context, std::current_exception());
            return false;
        }
    } else {
        try {
            return std::optional<R>(body());
        } catch (...) {
            logError(category, context, std::current_exception());
            return std::optional<R>();
        }
    }
}

template <typename T> QFuture<T> readyFuture(T value)
{
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

inline QFuture<void> readyFuture()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

template <typename T> QFuture<T> failedFuture(std::exception_ptr error)
{
    QPromise<T> promise;
    promise.start();
    promise.setException(error);
    promise.finish();
    return promise.future();
}

} // namespace qb
