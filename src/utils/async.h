#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>
#include <QString>

#include <exception>
#include <stdexcept>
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

// Text of whatever an exception pointer holds.
QString describeError(const std::exception_ptr& error);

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

// Continuations run on the user-interface thread, as all application code does.
inline QObject* uiContext()
{
    return QCoreApplication::instance();
}

} // namespace qb
