/*
 * Connects the program's requests to a transport made by an installable factory, usually one that
 * loads the network module from a folder. HttpClient::create asks that factory for one transport,
 * and get and post wrap each exchange it starts in an HttpReply child. The reply's signals are
 * fired from the exchange's callbacks. Each HttpReply query is passed to its exchange, and a reply
 * without one answers as a finished, failed request.
 */
#include "utils/http_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace qb {

namespace {

// A function-local static, so setHttpTransportFactory and HttpClient::create share one factory,
// built on first use.
HttpTransportFactory& transportFactory()
{
    static HttpTransportFactory factory;
    return factory;
}

} // namespace

void setHttpTransportFactory(HttpTransportFactory factory)
{
    transportFactory() = std::move(factory);
}

std::unique_ptr<HttpTransport> loadHttpTransportModule(QString& why)
{
    return loadHttpTransportModuleFrom(QCoreApplication::applicationDirPath(), why);
}

std::unique_ptr<HttpTransport> loadHttpTransportModuleFrom(const QString& folder, QString& why)
{
    // Resolved once per folder; a module that failed is tried again at the next request, so a
    // repaired installation works without a restart.
    static QString loadedFrom;
    static HttpTransportMaker maker = nullptr;
    // Only a successful resolve updates maker and loadedFrom. After a failure for a new folder,
    // the maker from the earlier folder stays cached, and that folder still skips the reload.
    if (!maker || loadedFrom != folder) {
        QLibrary library(QDir(folder).filePath(QStringLiteral(QB_NETWORK_MODULE_FILE)));
        // The module is never unloaded: its code runs for every transport it made.
        const auto resolved = reinterpret_cast<HttpTransportMaker>(library.resolve(kHttpTransportMaker));
        if (!resolved) {
            why = QStringLiteral("the network module does not load: ") + library.errorString();
            return nullptr;
        }
        maker = resolved;
        loadedFrom = folder;
    }
    // The maker hands over a raw pointer the caller owns. A null result is reported through why,
    // but the resolved maker stays cached.
    std::unique_ptr<HttpTransport> transport(maker());
    if (!transport) {
        why = QStringLiteral("the network module made no transport");
    }
    return transport;
}

// --- HttpReply

HttpReply::HttpReply(QObject* parent) : QObject(parent) {}

HttpReply::~HttpReply() = default;

QByteArray HttpReply::readAll()
{
    return m_exchange ? m_exchange->readAll() : QByteArray();
}

std::optional<int> HttpReply::statusCode() const
{
    return m_exchange ? m_exchange->statusCode() : std::nullopt;
}

QByteArray HttpReply::contentType() const
{
    return m_exchange ? m_exchange->contentType() : QByteArray();
}

std::optional<qint64> HttpReply::contentLength() const
{
    return m_exchange ? m_exchange->contentLength() : std::nullopt;
}

// With no exchange (the transport started none), the reply counts as finished and failed, so a
// caller polling it never waits.
bool HttpReply::isFinished() const
{
    return !m_exchange || m_exchange->isFinished();
}

bool HttpReply::failed() const
{
    return !m_exchange || m_exchange->failed();
}

QString HttpReply::errorString() const
{
    return m_exchange ? m_exchange->errorString() : QString();
}

void HttpReply::abort()
{
    if (m_exchange) {
        m_exchange->abort();
    }
}

// --- HttpClient

HttpClient* HttpClient::create(QObject* parent, QString& why)
{
    std::unique_ptr<HttpTransport> transport;
    if (transportFactory()) {
        // On failure the factory itself fills why.
        transport = transportFactory()(why);
    } else {
        why = QStringLiteral("no network transport is installed");
    }
    if (!transport) {
        return nullptr;
    }
    return new HttpClient(std::move(transport), parent);
}

HttpClient::HttpClient(std::unique_ptr<HttpTransport> transport, QObject* parent)
    : QObject(parent), m_transport(std::move(transport))
{}

// Without this, QObject would delete the children only after m_transport, a member, was already
// destroyed.
HttpClient::~HttpClient()
{
    // The replies' exchanges go before the transport that carries them.
    qDeleteAll(findChildren<HttpReply*>(Qt::FindDirectChildrenOnly));
}

HttpReply* HttpClient::get(const HttpRequest& request)
{
    // The request is captured by reference, which holds because start calls send before returning.
    return start(
        [this, &request](HttpEvents events) { return m_transport->get(request, std::move(events)); });
}

HttpReply* HttpClient::post(const HttpRequest& request, const QByteArray& body)
{
    return start([this, &request, &body](HttpEvents events) {
        return m_transport->post(request, body, std::move(events));
    });
}

HttpReply* HttpClient::start(const std::function<std::unique_ptr<HttpExchange>(HttpEvents)>& send)
{
    auto* reply = new HttpReply(this);
    // The reply owns the exchange, which calls no event once it is gone.
    HttpEvents events;
    events.metaDataChanged = [reply] {
        Q_EMIT reply->metaDataChanged();
    };
    events.readyRead = [reply] {
        Q_EMIT reply->readyRead();
    };
    events.finished = [reply] {
        Q_EMIT reply->finished();
    };
    // A null exchange leaves the reply failed, with an empty errorString and no finished signal.
    reply->m_exchange = send(std::move(events));
    return reply;
}

} // namespace qb
