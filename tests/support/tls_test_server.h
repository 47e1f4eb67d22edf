#pragma once

#include "utils/async.h"
#include "utils/clock.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPromise>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QSslSocket;

namespace qb::test {

// A certificate for 127.0.0.1 made with the openssl command for this test run; a client trusts it
// alone when it is given as the request's only root.
struct TestCertificate
{
    QSslCertificate certificate;
    QSslKey key;
    // Made once per test program; an empty certificate when openssl failed.
    static const TestCertificate& get();
};

// What the loopback server answers to one path.
struct TestResponse
{
    enum class Mode
    {
        // Headers and the whole body, with or without a length.
        complete,
        // Accepts the request and never answers.
        silent,
        // Headers and a length, then half the body, then the connection drops.
        dropHalfway,
        // Headers and a length, then half the body, then nothing more while the connection stays.
        stallHalfway,
        // Headers without a length, then data without end.
        endless,
    };
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    TestResponse(int status_ = 200, QByteArray body_ = {}, Mode mode_ = Mode::complete,
                 bool sendLength_ = true, Headers headers_ = {})
        : status(status_), body(std::move(body_)), mode(mode_), sendLength(sendLength_),
          headers(std::move(headers_))
    {}

    int status;
    QByteArray body;
    Mode mode;
    bool sendLength;
    Headers headers;
};

// An HTTPS server on 127.0.0.1 with the test certificate, one request per connection.
class TlsTestServer : public QObject
{
public:
    TlsTestServer();
    ~TlsTestServer() override;

    bool isListening() const { return m_server.isListening(); }
    QUrl url(const QString& path) const;
    void respond(const QString& path, TestResponse response)
    {
        m_responses.insert(path, std::move(response));
    }

    // The paths asked for, in order.
    QStringList requests;
    // Bytes of bodies written so far.
    qint64 bodyBytesSent = 0;

private:
    void serve(QSslSocket* socket);
    void answer(QSslSocket* socket, const QString& path);
    void pump(QSslSocket* socket);

    QSslServer m_server;
    QMap<QString, TestResponse> m_responses;
};

// Holds every wait until the test lets it pass, so time-outs fire exactly when a test says.
class HeldScheduler final : public Scheduler
{
public:
    HeldScheduler() { Scheduler::setCurrent(this); }
    ~HeldScheduler() override { Scheduler::setCurrent(nullptr); }
    HeldScheduler(const HeldScheduler&) = delete;
    HeldScheduler& operator=(const HeldScheduler&) = delete;

    QFuture<void> delay(std::chrono::milliseconds duration) override
    {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        m_waits.append({duration, promise});
        return promise->future();
    }
    // Completes every wait of that length made so far; gives how many.
    int pass(std::chrono::milliseconds duration)
    {
        int passed = 0;
        const auto waits = m_waits;
        m_waits.clear();
        for (const auto& wait : waits) {
            if (wait.first == duration) {
                wait.second->finish();
                ++passed;
            } else {
                m_waits.append(wait);
            }
        }
        return passed;
    }

private:
    QList<QPair<std::chrono::milliseconds, std::shared_ptr<QPromise<void>>>> m_waits;
};

} // namespace qb::test
