/*
 * Checks the network transport that is loaded from a module file in a given folder, and the client
 * built on whichever transport factory is installed. The module tests copy the built module, whose
 * path comes from QB_NETWORK_MODULE_PATH, into a temporary folder and load it with
 * loadHttpTransportModuleFrom. They then send GETs to a local TLS test server through fetch, which
 * gathers body, status and failure from the exchange's events. The client tests swap the transport
 * factory, and the first of them reinstalls the direct test transport at its end so that the next
 * test's create finds one.
 */
#include "utils/http_client.h"

#include "support/async_wait.h"
#include "support/direct_http_transport.h"
#include "support/tls_test_server.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qb;
using qb::test::TestCertificate;
using qb::test::TestResponse;
using qb::test::TlsTestServer;
using qb::test::waitUntil;

namespace {

// Only the file name is kept, so each test can place a file of that name in a folder of its own
// and the loader looks nowhere else.
const QString kModuleName = QFileInfo(QStringLiteral(QB_NETWORK_MODULE_PATH)).fileName();

struct Outcome
{
    bool finished = false;
    // Stays unset when the exchange gives no status code, as the refused handshakes below expect.
    std::optional<int> status;
    QByteArray body;
    bool failed = false;
};

// Sends a GET through the transport and waits for its end.
Outcome fetch(HttpTransport& transport, const HttpRequest& request)
{
    Outcome outcome;
    // Declared before the events so the callbacks reach it by reference; they therefore rely on
    // events arriving only after get has returned it.
    std::unique_ptr<HttpExchange> exchange;
    HttpEvents events;
    // The body can arrive in pieces; each readyRead appends whatever is buffered.
    events.readyRead = [&] {
        outcome.body += exchange->readAll();
    };
    // Sets the flag that waitUntil polls, after copying status and failure while the exchange is
    // still at hand.
    events.finished = [&] {
        outcome.finished = true;
        outcome.status = exchange->statusCode();
        outcome.failed = exchange->failed();
    };
    exchange = transport.get(request, std::move(events));
    // On a timeout the failure is recorded, but whatever was gathered so far is still returned.
    EXPECT_TRUE(waitUntil([&] { return outcome.finished; }));
    return outcome;
}

TEST(HttpTransportModuleTest, NothingButTheModuleInTheGivenFolderLoads)
{
    // Each folder must be refused with null and a reason carrying the fixed prefix: no file at
    // all, a shell script under the module's name, and a zero-length file.
    const struct
    {
        const char* name;
        QByteArray moduleBytes;
    } cases[] = {
        {"no module", {}},
        {"not a library", "#!/bin/sh\necho not a module\n"},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        // A null QByteArray writes no file, while "" is empty but not null, so that case writes a
        // file of zero bytes.
        if (!c.moduleBytes.isNull()) {
            QFile file(folder.filePath(kModuleName));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.moduleBytes);
        }
        QString why;
        EXPECT_EQ(loadHttpTransportModuleFrom(folder.path(), why), nullptr) << c.name;
        EXPECT_TRUE(why.startsWith(QStringLiteral("the network module does not load: "))) << c.name;
    }
}

TEST(HttpTransportModuleTest, TheModuleBesideTheProgramCarriesRequestsWithTheirTrust)
{
    ASSERT_FALSE(TestCertificate::get().certificate.isNull()) << "openssl could not make a certificate";
    TlsTestServer server;
    ASSERT_TRUE(server.isListening());
    server.respond(QStringLiteral("/feed"), TestResponse{200, "the feed"});
    server.respond(QStringLiteral("/missing"), TestResponse{404, "no"});

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QFile::copy(QStringLiteral(QB_NETWORK_MODULE_PATH), folder.filePath(kModuleName)));
    QString why;
    const std::unique_ptr<HttpTransport> transport = loadHttpTransportModuleFrom(folder.path(), why);
    ASSERT_NE(transport, nullptr) << why.toStdString();

    HttpRequest trusted;
    trusted.url = server.url(QStringLiteral("/feed"));
    // The test server's own certificate is the only extra root, which lets the handshake succeed.
    trusted.trustedRootsPem = {TestCertificate::get().certificate.toPem()};
    const Outcome fed = fetch(*transport, trusted);
    EXPECT_EQ(fed.status, 200);
    EXPECT_EQ(fed.body, "the feed");
    EXPECT_FALSE(fed.failed);

    trusted.url = server.url(QStringLiteral("/missing"));
    const Outcome missing = fetch(*transport, trusted);
    // A 404 still completes with its status, yet the exchange counts as failed.
    EXPECT_EQ(missing.status, 404);
    EXPECT_TRUE(missing.failed);

    // The system's roots do not know the test certificate, and a root that does not parse adds
    // no trust: neither request gets past the handshake. Each goes through a transport of its
    // own, since a transport resumes the sessions it already trusted.
    for (const QList<QByteArray>& roots : {QList<QByteArray>{}, QList<QByteArray>{"not a certificate"}}) {
        const std::unique_ptr<HttpTransport> fresh = loadHttpTransportModuleFrom(folder.path(), why);
        ASSERT_NE(fresh, nullptr) << why.toStdString();
        HttpRequest untrusted;
        untrusted.url = server.url(QStringLiteral("/feed"));
        untrusted.trustedRootsPem = roots;
        const Outcome refused = fetch(*fresh, untrusted);
        EXPECT_TRUE(refused.failed);
        // Refused during the handshake, so no status code ever reaches the outcome.
        EXPECT_FALSE(refused.status.has_value());
    }
    // Only the two trusted requests reached the server's routes; the refused ones never got that
    // far.
    EXPECT_EQ(server.requests, QStringList({QStringLiteral("/feed"), QStringLiteral("/missing")}));
}

TEST(HttpClientTest, WithoutATransportNoClientIsMadeAndTheReasonIsGiven)
{
    QString why;
    {
        // While this transport is installed, create hands back its text as the reason.
        const test::FailingHttpTransport failing(QStringLiteral("the module is missing"));
        EXPECT_EQ(HttpClient::create(nullptr, why), nullptr);
        EXPECT_EQ(why, QStringLiteral("the module is missing"));
    }
    // With no factory at all, the reason is a fixed text.
    setHttpTransportFactory({});
    EXPECT_EQ(HttpClient::create(nullptr, why), nullptr);
    EXPECT_EQ(why, QStringLiteral("no network transport is installed"));
    // Puts a working transport back for the following test.
    test::installDirectHttpTransport();
}

TEST(HttpClientTest, AClientGoesWithItsRepliesInFlight)
{
    TlsTestServer server;
    ASSERT_TRUE(server.isListening());
    // The silent route takes the request but never answers, so the reply stays in flight.
    server.respond(QStringLiteral("/silent"), TestResponse{200, {}, TestResponse::Mode::silent});
    QString why;
    auto* client = HttpClient::create(nullptr, why);
    ASSERT_NE(client, nullptr) << why.toStdString();
    HttpRequest request;
    request.url = server.url(QStringLiteral("/silent"));
    request.trustedRootsPem = {TestCertificate::get().certificate.toPem()};
    // QPointer turns null once the reply is destroyed, which shows that deleting the client took
    // the reply with it.
    QPointer<HttpReply> reply = client->get(request);
    bool finished = false;
    QObject::connect(reply, &HttpReply::finished, [&finished] { finished = true; });
    // Waits until the server holds the request, so the deletion ends an exchange that is really
    // open.
    ASSERT_TRUE(waitUntil([&] { return server.requests.size() == 1; }));

    delete client;
    EXPECT_TRUE(reply.isNull());
    // Nothing of the ended request reaches a listener afterwards.
    QCoreApplication::processEvents();
    EXPECT_FALSE(finished);
}

} // namespace
