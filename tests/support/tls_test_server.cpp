/*
 * Makes the loopback HTTPS server's key and certificate once, by running the openssl command, then
 * serves each accepted connection in three steps. serve gathers the request until its headers end,
 * answer looks the path up among the configured responses and writes headers and body by mode, and
 * pump feeds long or endless bodies as encrypted bytes leave the socket. The body, offset and
 * endless flag of each connection are kept as properties on its socket. The test reads back
 * requests and bodyBytesSent.
 */
#include "support/tls_test_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QTemporaryDir>

namespace qb::test {

const TestCertificate& TestCertificate::get()
{
    // The lambda runs only on the first call, so every server in the program shares one key pair.
    static const TestCertificate made = [] {
        TestCertificate result;
        // The folder and both PEM files are removed when the lambda returns, after they have been
        // read.
        QTemporaryDir folder;
        const QString keyPath = folder.filePath(QStringLiteral("key.pem"));
        const QString certPath = folder.filePath(QStringLiteral("cert.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                       QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), keyPath,
                       QStringLiteral("-out"), certPath});
        // An openssl that is missing, runs past 30 seconds or exits with an error leaves both
        // fields null, which UpdateServerTest::SetUp reports.
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
            return result;
        }
        QFile certFile(certPath);
        QFile keyFile(keyPath);
        if (certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly)) {
            result.certificate = QSslCertificate(certFile.readAll(), QSsl::Pem);
            result.key = QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
        }
        return result;
    }();
    return made;
}

TlsTestServer::TlsTestServer()
{
    const TestCertificate& made = TestCertificate::get();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(made.certificate);
    configuration.setPrivateKey(made.key);
    // The server asks clients for no certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(configuration);
    // One signal can stand for several queued connections, so all of them are taken.
    connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
        while (m_server.hasPendingConnections()) {
            serve(static_cast<QSslSocket*>(m_server.nextPendingConnection()));
        }
    });
    // A failed handshake would otherwise look like a silent server.
    connect(&m_server, &QSslServer::errorOccurred, this, [](QSslSocket*, QAbstractSocket::SocketError error) {
        qWarning() << "test server: socket error" << error;
    });
    connect(&m_server, &QSslServer::sslErrors, this, [](QSslSocket*, const QList<QSslError>& errors) {
        qWarning() << "test server: TLS errors" << errors;
    });
    // Any free port on the loopback address; url reads the port back, and isListening tells
    // whether listening succeeded.
    m_server.listen(QHostAddress::LocalHost);
}

TlsTestServer::~TlsTestServer()
{
    m_server.close();
}

QUrl TlsTestServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void TlsTestServer::serve(QSslSocket* socket)
{
    socket->setParent(this);
    // Shared so that the lambda keeps one buffer and one flag per connection across its calls.
    auto request = std::make_shared<QByteArray>();
    auto answered = std::make_shared<bool>(false);
    connect(socket, &QSslSocket::readyRead, this, [this, socket, request, answered] {
        // One request per connection: whatever arrives after it is read and dropped.
        if (*answered) {
            socket->readAll();
            return;
        }
        request->append(socket->readAll());
        // The answer goes out once the headers end; a request body is not waited for.
        if (!request->contains("\r\n\r\n")) {
            return;
        }
        // "GET /appcast.xml HTTP/1.1" gives the path "/appcast.xml"; a first line without a space
        // gives an empty path.
        const QList<QByteArray> line = request->left(request->indexOf("\r\n")).split(' ');
        *answered = true;
        answer(socket, line.size() >= 2 ? QString::fromLatin1(line[1]) : QString());
    });
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
}

void TlsTestServer::answer(QSslSocket* socket, const QString& path)
{
    // Recorded before the lookup, so silent and unknown paths are counted too.
    requests.append(path);
    const TestResponse response = m_responses.value(path, TestResponse(404, "not here"));
    if (response.mode == TestResponse::Mode::silent) {
        return;
    }
    // One request per connection, hence Connection: close; the reason phrase is always "Status".
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\nConnection: close\r\n";
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
    }
    // Without a length, the client can only find the body's end when the connection closes.
    if (response.sendLength && response.mode != TestResponse::Mode::endless) {
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    }
    head += "\r\n";
    socket->write(head);
    switch (response.mode) {
    case TestResponse::Mode::complete:
        // Large bodies go out in pieces as the client takes them.
        socket->setProperty("qbBody", response.body);
        pump(socket);
        break;
    case TestResponse::Mode::dropHalfway:
    case TestResponse::Mode::stallHalfway: {
        // An 11-byte body sends its first 5 bytes.
        const QByteArray half = response.body.left(response.body.size() / 2);
        socket->write(half);
        bodyBytesSent += half.size();
        if (response.mode == TestResponse::Mode::dropHalfway) {
            // Closed after the half is out, short of the length the headers promised.
            socket->disconnectFromHost();
        }
        break;
    }
    case TestResponse::Mode::endless:
        socket->setProperty("qbBody", QByteArray(64 * 1024, 'x'));
        socket->setProperty("qbEndless", true);
        pump(socket);
        break;
    case TestResponse::Mode::silent:
        break;
    }
}

void TlsTestServer::pump(QSslSocket* socket)
{
    const auto writeMore = [this, socket] {
        const QByteArray body = socket->property("qbBody").toByteArray();
        const bool endless = socket->property("qbEndless").toBool();
        qint64 offset = socket->property("qbOffset").toLongLong();
        // Up to about 256 KiB may wait in the plain and encrypted buffers; beyond that, writing
        // resumes on the next encryptedBytesWritten.
        while (socket->bytesToWrite() + socket->encryptedBytesToWrite() < 256 * 1024) {
            if (endless) {
                socket->write(body);
                bodyBytesSent += body.size();
                continue;
            }
            // The end of the body closes the connection, which also marks the end of a body sent
            // without a length; an empty body closes at once.
            if (offset >= body.size()) {
                socket->disconnectFromHost();
                return;
            }
            // A 150 KiB body goes out as 64, 64 and 22 KiB.
            const QByteArray piece = body.mid(offset, 64 * 1024);
            socket->write(piece);
            offset += piece.size();
            bodyBytesSent += piece.size();
            socket->setProperty("qbOffset", offset);
        }
    };
    connect(socket, &QSslSocket::encryptedBytesWritten, socket, writeMore);
    writeMore();
}

} // namespace qb::test
