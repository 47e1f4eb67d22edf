#pragma once

#include "utils/http_transport.h"

#include <QObject>

#include <functional>
#include <memory>

namespace qb {

// Gives a new transport, or null with the reason in why.
using HttpTransportFactory = std::function<std::unique_ptr<HttpTransport>(QString& why)>;

// The program installs one that loads the network module; tests install one that makes the
// transport directly. Without one, every request fails before it is sent.
void setHttpTransportFactory(HttpTransportFactory factory);

// Loads the network module from the program's own folder (never from the working folder or a path
// the environment names) and makes a transport from it. The module is loaded once and stays.
std::unique_ptr<HttpTransport> loadHttpTransportModule(QString& why);
// The same from the given folder.
std::unique_ptr<HttpTransport> loadHttpTransportModuleFrom(const QString& folder, QString& why);

// One request as a Qt object: its signals follow the exchange, on the user-interface thread.
class HttpReply : public QObject
{
    Q_OBJECT

public:
    ~HttpReply() override;

    QByteArray readAll();
    std::optional<int> statusCode() const;
    QByteArray contentType() const;
    std::optional<qint64> contentLength() const;
    bool isFinished() const;
    bool failed() const;
    QString errorString() const;
    // Ends the request; finished follows at once.
    void abort();

Q_SIGNALS:
    void metaDataChanged();
    void readyRead();
    void finished();

private:
    friend class HttpClient;
    explicit HttpReply(QObject* parent);

    std::unique_ptr<HttpExchange> m_exchange;
};

// Sends requests through one transport; the replies are its children.
class HttpClient : public QObject
{
public:
    // Null when the factory gives no transport; why then says what failed.
    static HttpClient* create(QObject* parent, QString& why);
    ~HttpClient() override;

    HttpReply* get(const HttpRequest& request);
    HttpReply* post(const HttpRequest& request, const QByteArray& body);

private:
    HttpClient(std::unique_ptr<HttpTransport> transport, QObject* parent);
    HttpReply* start(const std::function<std::unique_ptr<HttpExchange>(HttpEvents)>& send);

    std::unique_ptr<HttpTransport> m_transport;
};

} // namespace qb
