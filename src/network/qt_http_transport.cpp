/*
 * Implements HttpTransport on one QNetworkAccessManager. Each get or post builds a QNetworkRequest
 * from the HttpRequest and wraps the reply in a QtHttpExchange. The exchange connects the caller's
 * callbacks to the reply's signals and answers questions about status, headers and body. It holds
 * the reply through a QPointer, so once the reply is deleted every method answers as for a
 * finished, failed exchange and never touches freed memory.
 */
#include "network/qt_http_transport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace qb {

namespace {

class QtHttpExchange final : public HttpExchange
{
public:
    // Each callback is connected only if it is set. The reply is the context object, so the
    // connections end when the reply is destroyed.
    QtHttpExchange(QNetworkReply* reply, HttpEvents events) : m_reply(reply)
    {
        if (events.metaDataChanged) {
            QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                             std::move(events.metaDataChanged));
        }
        if (events.readyRead) {
            QObject::connect(reply, &QNetworkReply::readyRead, reply, std::move(events.readyRead));
        }
        if (events.finished) {
            QObject::connect(reply, &QNetworkReply::finished, reply, std::move(events.finished));
        }
    }

    ~QtHttpExchange() override
    {
        // The access manager deletes its replies when it goes first.
        if (m_reply) {
            // Disconnecting first keeps the finished signal from abort out of the callbacks of an
            // exchange that is going away. deleteLater defers the deletion to the event loop.
            m_reply->disconnect();
            m_reply->abort();
            m_reply->deleteLater();
        }
    }

    QtHttpExchange(const QtHttpExchange&) = delete;
    QtHttpExchange& operator=(const QtHttpExchange&) = delete;

    QByteArray readAll() override { return m_reply ? m_reply->readAll() : QByteArray(); }

    std::optional<int> statusCode() const override
    {
        const QVariant code =
            m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
        // A reply with no status attribute gives nullopt rather than 0.
        if (!code.isValid()) {
            return std::nullopt;
        }
        return code.toInt();
    }

    QByteArray contentType() const override
    {
        return m_reply ? m_reply->header(QNetworkRequest::ContentTypeHeader).toString().toLatin1()
                       : QByteArray();
    }

    std::optional<qint64> contentLength() const override
    {
        const QVariant length = m_reply ? m_reply->header(QNetworkRequest::ContentLengthHeader) : QVariant();
        // A missing Content-Length header likewise gives nullopt.
        if (!length.isValid()) {
            return std::nullopt;
        }
        return length.toLongLong();
    }

    bool isFinished() const override { return !m_reply || m_reply->isFinished(); }

    bool failed() const override { return !m_reply || m_reply->error() != QNetworkReply::NoError; }

    QString errorString() const override
    {
        return m_reply ? m_reply->errorString() : QStringLiteral("the request was ended");
    }

    void abort() override
    {
        if (m_reply) {
            m_reply->abort();
        }
    }

private:
    QPointer<QNetworkReply> m_reply;
};

class QtHttpTransport final : public HttpTransport
{
public:
    std::unique_ptr<HttpExchange> get(const HttpRequest& request, HttpEvents events) override
    {
        // The manager is the reply's parent. The exchange only watches the reply and can outlive
        // it.
        return std::make_unique<QtHttpExchange>(m_manager.get(networkRequest(request)), std::move(events));
    }

    std::unique_ptr<HttpExchange> post(const HttpRequest& request, const QByteArray& body,
                                       HttpEvents events) override
    {
        return std::make_unique<QtHttpExchange>(m_manager.post(networkRequest(request), body),
                                                std::move(events));
    }

private:
    static QNetworkRequest networkRequest(const HttpRequest& request)
    {
        QNetworkRequest out(request.url);
        // Never from https down to http.
        out.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        if (!request.contentType.isEmpty()) {
            out.setHeader(QNetworkRequest::ContentTypeHeader, QString::fromLatin1(request.contentType));
        }
        // A zero or negative timeout leaves Qt's default. Otherwise the count goes to
        // setTransferTimeout, which takes an int of milliseconds.
        if (request.transferTimeout.count() > 0) {
            out.setTransferTimeout(static_cast<int>(request.transferTimeout.count()));
        }
        if (!request.trustedRootsPem.isEmpty()) {
            // A certificate that does not parse adds no trust: with none left, nothing is trusted.
            QList<QSslCertificate> roots;
            for (const QByteArray& pem : request.trustedRootsPem) {
                roots += QSslCertificate::fromData(pem, QSsl::Pem);
            }
            // This replaces the whole CA list, so default roots are not trusted alongside the
            // given ones.
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.setCaCertificates(roots);
            out.setSslConfiguration(tls);
        }
        return out;
    }

    // Destroyed with the transport, which also ends its outstanding replies and clears each
    // exchange's QPointer.
    QNetworkAccessManager m_manager;
};

} // namespace

std::unique_ptr<HttpTransport> makeQtHttpTransport()
{
    return std::make_unique<QtHttpTransport>();
}

} // namespace qb
