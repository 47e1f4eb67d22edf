#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The boundary to the module that carries the program's HTTP. Only plain classes and Qt Core values
// cross it, and events go out as callbacks: the module then needs no symbol of the program itself.

namespace qb {

struct HttpRequest
{
    QUrl url;
    // Sent as the Content-Type of a body.
    QByteArray contentType;
    // Given up when no byte moves for this long; zero waits as long as the system does.
    std::chrono::milliseconds transferTimeout{0};
    // PEM certificates: when any is given, these roots alone are trusted; otherwise the system's.
    QList<QByteArray> trustedRootsPem;
};

// Called on the user-interface thread as the exchange goes on; finished comes last, also after
// an abort.
struct HttpEvents
{
    std::function<void()> metaDataChanged;
    std::function<void()> readyRead;
    std::function<void()> finished;
};

// One request in flight. Redirects are followed, but never from https down to http. Deleting it
// ends the request and calls no event any more.
class HttpExchange
{
public:
    virtual ~HttpExchange() = default;
    virtual QByteArray readAll() = 0;
    // None until the status line arrived.
    virtual std::optional<int> statusCode() const = 0;
    virtual QByteArray contentType() const = 0;
    // None when the server gave no length.
    virtual std::optional<qint64> contentLength() const = 0;
    virtual bool isFinished() const = 0;
    // Whether the transfer itself failed (connection, TLS, time-out, abort or an error status).
    virtual bool failed() const = 0;
    virtual QString errorString() const = 0;
    virtual void abort() = 0;
};

class HttpTransport
{
public:
    virtual ~HttpTransport() = default;
    virtual std::unique_ptr<HttpExchange> get(const HttpRequest& request, HttpEvents events) = 0;
    virtual std::unique_ptr<HttpExchange> post(const HttpRequest& request, const QByteArray& body,
                                               HttpEvents events) = 0;
};

// The name the module gives its maker, which returns a new transport the caller owns.
inline constexpr const char* kHttpTransportMaker = "quillbeam_make_http_transport";
using HttpTransportMaker = HttpTransport* (*)();

} // namespace qb
