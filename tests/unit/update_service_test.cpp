/*
 * Runs UpdateService against the local test server from UpdateServerTest and replaces its
 * signature check, save, installer start and quit steps with recorders. Each recorder appends to
 * one shared log, so a test can check the order of those steps. A test builds a service from
 * collaborators(), calls checkNow or downloadAndInstall, then pumps events with waitUntil until
 * the state stops moving. Time limits are ended on demand with scheduler.pass, which reports how
 * many waits it ended. Table-driven cases share one server and fixture, so the per-case fields
 * (log, trusted, hasSignatureCheck, temp) are reset before each service is built.
 */
#include "updates/update_service.h"

#include "support/captured_log.h"
#include "support/direct_http_transport.h"
#include "support/update_server_test.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qb;
using qb::test::TestResponse;
using qb::test::UpdateServerTest;
using qb::test::waitUntil;
using Mode = TestResponse::Mode;

namespace {

// True once the status has left checking and downloading, so after any error, upToDate or
// updateAvailable. A download that ends in quit keeps the status at downloading, so its waits also
// watch the log for quit.
bool settled(const UpdateService& service)
{
    const UpdateCheckStatus status = service.state().status;
    return status != UpdateCheckStatus::checking && status != UpdateCheckStatus::downloading;
}

// Builds a one-item feed with a Windows enclosure, where %1 to %4 take the short version, build,
// url and notes. The notes sit in CDATA, so their markup reaches the service as raw text for it to
// strip.
QByteArray feedWith(const QString& shortVersion, const QString& build, const QString& url,
                    const QString& notes = QStringLiteral("<p>Faster</p>"))
{
    return QStringLiteral("<rss><channel><item><title>Next</title>"
                          "<description><![CDATA[%4]]></description>"
                          "<enclosure sparkle:os=\"windows\" sparkle:shortVersionString=\"%1\" "
                          "sparkle:version=\"%2\" url=\"%3\" /></item></channel></rss>")
        .arg(shortVersion, build, url, notes)
        .toUtf8();
}

// Records "verify <path> by <publisher>" into the fixture's log and returns a fixed answer.
// Backslashes are turned into forward slashes so the entry matches paths built with QDir. m_log
// refers to the fixture's list, so the fixture must outlive every check it creates.
class RecordingSignatureCheck final : public InstallerSignatureCheck
{
public:
    RecordingSignatureCheck(bool trusted, QStringList& log) : m_trusted(trusted), m_log(log) {}
    bool isSignedBy(const std::u16string& path, const std::u16string& publisher) override
    {
        m_log.append(QStringLiteral("verify %1 by %2")
                         .arg(QDir::fromNativeSeparators(QString::fromStdU16String(path)),
                              QString::fromStdU16String(publisher)));
        return m_trusted;
    }

private:
    bool m_trusted;
    QStringList& m_log;
};

class UpdateServiceTest : public UpdateServerTest
{
protected:
    // Starts from the server's collaborators and sets signatureCheck only when hasSignatureCheck
    // is true; otherwise the "no trust check on this platform" case gets whatever
    // serverCollaborators provides. startInstaller copies the file's bytes when it is called, so
    // they can be compared after the service has moved on. The 1 MB limit lets the 300 KB and 900
    // KB installers through and stops the 2 MB one.
    UpdateService::Collaborators collaborators()
    {
        UpdateService::Collaborators c = serverCollaborators();
        if (hasSignatureCheck) {
            c.signatureCheck = [this] {
                return std::make_unique<RecordingSignatureCheck>(trusted, log);
            };
        }
        c.finishSaving = [this] {
            log.append(QStringLiteral("save"));
        };
        c.startInstaller = [this](const QString& path) {
            log.append(QStringLiteral("start ") + path);
            startedBytes = readAll(path);
            return true;
        };
        c.quit = [this] {
            log.append(QStringLiteral("quit"));
        };
        c.installerMaxBytes = 1024 * 1024;
        return c;
    }

    // Gives an empty array when the file cannot be opened, so a missing installer shows up as a
    // mismatch rather than an exception.
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Every file below the temporary root, relative to it.
    QStringList filesBelowRoot() const
    {
        QStringList files;
        // Hidden and System are included so that no leftover escapes the count. Only files are
        // listed, so an empty leftover folder has to be checked separately, as the download test
        // does.
        QDirIterator it(temp->path(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files.append(QDir(temp->path()).relativeFilePath(it.next()));
        }
        return files;
    }

    // Checks the feed so that the installer at path is offered.
    void offer(UpdateService& service, const QUrl& installer)
    {
        // Offers version 1.5 build 1, which the cases below treat as newer than the running 1.4.3
        // build 7. The status is asserted so later steps start from updateAvailable.
        server.respond(
            QStringLiteral("/appcast.xml"),
            TestResponse{200, feedWith(QStringLiteral("1.5"), QStringLiteral("1"), installer.toString())});
        service.checkNow();
        ASSERT_TRUE(waitUntil([&] { return settled(service); }));
        ASSERT_EQ(service.state().status, UpdateCheckStatus::updateAvailable);
    }

    QStringList log;
    QByteArray startedBytes;
    bool trusted = true;
    bool hasSignatureCheck = true;
};

TEST_F(UpdateServiceTest, ACheckEndsInTheStateTheFeedCallsFor)
{
    const QByteArray newer = feedWith(QStringLiteral("1.5"), QStringLiteral("3"),
                                      QStringLiteral("https://example.test/Setup.exe"));
    // 50 MB of padding ahead of a valid feed. The check passes only if the service stops reading
    // before the server has sent 40 MB.
    const QByteArray fiftyMegabytes = QByteArray(50 * 1024 * 1024, ' ') + newer;
    // Each case gives a server reply (status, body, optional mode, whether a length is sent, extra
    // headers), the final status and error, and, where set, the version the state must show.
    const struct
    {
        const char* name;
        TestResponse response;
        UpdateCheckStatus status;
        UpdateError error;
        std::optional<QString> version;
    } cases[] = {
        {"newer, with a length", {200, newer}, UpdateCheckStatus::updateAvailable, UpdateError::none, "1.5"},
        {"newer, without a length",
         {200, newer, Mode::complete, false},
         UpdateCheckStatus::updateAvailable,
         UpdateError::none,
         "1.5"},
        {"same version and build",
         {200,
          feedWith(QStringLiteral("1.4.3"), QStringLiteral("7"), QStringLiteral("https://e.test/a.exe"))},
         UpdateCheckStatus::upToDate,
         UpdateError::none,
         "1.4.3"},
        {"a huge version",
         {200, feedWith(QStringLiteral("99999999999999999999"), QStringLiteral("0"),
                        QStringLiteral("https://e.test/a.exe"))},
         UpdateCheckStatus::updateAvailable,
         UpdateError::none,
         "99999999999999999999"},
        {"a malformed version",
         {200, feedWith(QStringLiteral("x.y.z"), QStringLiteral("99999999999999999999x"),
                        QStringLiteral("https://e.test/a.exe"))},
         UpdateCheckStatus::upToDate,
         UpdateError::none,
         "1.4.3"},
        {"no Windows item",
         {200, "<rss><item>sparkle:os=\"macos\"</item></rss>"},
         UpdateCheckStatus::error,
         UpdateError::noWindowsItem,
         std::nullopt},
        {"status 404",
         {404, "missing"},
         UpdateCheckStatus::error,
         UpdateError::serverUnreachable,
         std::nullopt},
        {"a redirect to http:",
         {302, "", Mode::complete, true, {{"Location", "http://127.0.0.1:9/appcast.xml"}}},
         UpdateCheckStatus::error,
         UpdateError::serverUnreachable,
         std::nullopt},
        {"a dropped connection",
         {200, newer, Mode::dropHalfway},
         UpdateCheckStatus::error,
         UpdateError::checkFailed,
         std::nullopt},
        {"a feed of 50 MB",
         {200, fiftyMegabytes},
         UpdateCheckStatus::error,
         UpdateError::checkFailed,
         std::nullopt},
        {"a feed without end",
         {200, {}, Mode::endless},
         UpdateCheckStatus::error,
         UpdateError::checkFailed,
         std::nullopt},
    };
    // Every case uses a fresh service against the same path, and bodyBytesSent is reset so the 40
    // MB bound measures only this case.
    for (const auto& c : cases) {
        server.respond(QStringLiteral("/appcast.xml"), c.response);
        server.bodyBytesSent = 0;
        UpdateService service(collaborators());
        service.checkNow();
        // Checked before any events run: checkNow marks the state checking at once.
        EXPECT_EQ(service.state().status, UpdateCheckStatus::checking) << c.name;
        ASSERT_TRUE(waitUntil([&] { return settled(service); })) << c.name;
        EXPECT_EQ(service.state().status, c.status) << c.name;
        EXPECT_EQ(service.state().error, c.error) << c.name;
        // In "a malformed version" the unparsable feed leaves the state at the running 1.4.3 and
        // counts as upToDate.
        if (c.version) {
            EXPECT_EQ(service.state().version, c.version) << c.name;
        }
        // A limit ends the reading; the server does not have to send it all.
        EXPECT_LT(server.bodyBytesSent, 40 * 1024 * 1024) << c.name;
    }
    // One request per case shows that no case retries, and the empty folder shows that checks
    // write no files.
    EXPECT_EQ(server.requests.count(QStringLiteral("/appcast.xml")), std::size(cases));
    EXPECT_TRUE(filesBelowRoot().isEmpty());
}

TEST_F(UpdateServiceTest, AnOfferCarriesTheItemsAddressAndPlainUtf8Notes)
{
    // The notes hold a list, an umlaut and a double space, and the reply declares an RSS content
    // type. The expected notes are plain text with the markup removed, the space collapsed and the
    // umlaut kept.
    server.respond(QStringLiteral("/appcast.xml"),
                   TestResponse{200,
                                feedWith(QStringLiteral("1.5"), QStringLiteral("1"),
                                         QStringLiteral("https://example.test/Setup.exe"),
                                         QStringLiteral("<ul>\n<li>Größer  und schneller</li></ul>")),
                                Mode::complete,
                                true,
                                {{"Content-Type", "application/rss+xml"}}});
    UpdateService service(collaborators());
    service.checkNow();
    ASSERT_TRUE(waitUntil([&] { return settled(service); }));
    EXPECT_EQ(service.state().downloadUrl, QStringLiteral("https://example.test/Setup.exe"));
    EXPECT_EQ(service.state().releaseNotes, QStringLiteral("Größer und schneller"));
}

TEST_F(UpdateServiceTest, ASlowFeedEndsInAnErrorWhenItsTimeIsUp)
{
    // Silent mode takes the request and never answers, so only the feed time limit can end the
    // check.
    server.respond(QStringLiteral("/appcast.xml"), TestResponse{200, {}, Mode::silent});
    UpdateService service(collaborators());
    service.checkNow();
    // Waiting for the request to arrive makes the second checkNow land while the first is still
    // running.
    ASSERT_TRUE(waitUntil([&] { return !server.requests.isEmpty(); }));
    // Asked again while it runs: ignored.
    service.checkNow();
    EXPECT_EQ(service.state().status, UpdateCheckStatus::checking);
    // Exactly one wait is pending, which shows that the ignored second call started no timer of
    // its own.
    EXPECT_EQ(scheduler.pass(UpdateService::kFeedTimeout), 1);
    ASSERT_TRUE(waitUntil([&] { return settled(service); }));
    EXPECT_EQ(service.state().error, UpdateError::checkFailed);
}

TEST_F(UpdateServiceTest, OnlyHttpsAddressesAreFetched)
{
    UpdateService::Collaborators c = collaborators();
    QUrl plain = c.feedUrl;
    plain.setScheme(QStringLiteral("http"));
    c.feedUrl = plain;
    UpdateService service(c);
    // An http feed address fails at once, with no waiting and no request.
    service.checkNow();
    EXPECT_EQ(service.state().status, UpdateCheckStatus::error);
    EXPECT_EQ(service.state().error, UpdateError::serverUnreachable);

    UpdateService downloads(collaborators());
    QUrl installer = server.url(QStringLiteral("/Setup.exe"));
    installer.setScheme(QStringLiteral("http"));
    offer(downloads, installer);
    // The offered installer address is http, so the download fails at once. The processEvents call
    // then gives any stray request time to arrive before the server's list is compared.
    downloads.downloadAndInstall();
    EXPECT_EQ(downloads.state().status, UpdateCheckStatus::error);
    EXPECT_EQ(downloads.state().error, UpdateError::downloadFailed);
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests, QStringList{QStringLiteral("/appcast.xml")});
}

TEST_F(UpdateServiceTest, WithoutTheNetworkACheckFailsAsAnUnreachableNetworkDoesAndTriesAgainNextTime)
{
    server.respond(QStringLiteral("/appcast.xml"),
                   TestResponse{200, feedWith(QStringLiteral("1.5"), QStringLiteral("1"),
                                              QStringLiteral("https://example.test/Setup.exe"))});
    UpdateService service(collaborators());
    {
        const test::CapturedLog captured;
        // While these two objects live, creating the transport fails with the given text and log
        // lines are captured. The failure must be logged with that text and must send nothing to
        // the server.
        const test::FailingHttpTransport failing(QStringLiteral("the network module does not load: gone"));
        service.checkNow();
        ASSERT_TRUE(waitUntil([&] { return settled(service); }));
        EXPECT_EQ(service.state().status, UpdateCheckStatus::error);
        EXPECT_EQ(service.state().error, UpdateError::checkFailed);
        EXPECT_TRUE(captured.lines().contains(
            QStringLiteral("Update check failed: the network module does not load: gone")))
            << captured.lines().join('\n').toStdString();
    }
    EXPECT_TRUE(server.requests.isEmpty());

    // After the scope ends the same service checks normally, so the earlier failure leaves no
    // lasting state behind.
    service.checkNow();
    ASSERT_TRUE(waitUntil([&] { return settled(service); }));
    EXPECT_EQ(service.state().status, UpdateCheckStatus::updateAvailable);
}

TEST_F(UpdateServiceTest, ADownloadEndsInItsStateAndStartsOnlyAVerifiedInstaller)
{
    // Each byte is the low byte of i*7, a pattern that repeats only every 256 bytes, so a
    // truncated or shifted copy compares unequal.
    QByteArray installer(300 * 1024, '\0');
    for (int i = 0; i < installer.size(); ++i) {
        installer[i] = static_cast<char>(i * 7);
    }
    // statusCode is the errorStatusCode the state must report: the HTTP status for downloadStatus
    // errors and 0 for every other failure.
    const struct
    {
        const char* name;
        QString path;
        TestResponse response;
        bool trusted;
        bool hasCheck;
        UpdateError error;
        int statusCode;
    } cases[] = {
        {"200 with a length", "/dl/Quillbeam-Setup.exe", {200, installer}, true, true, UpdateError::none, 0},
        {"200 without a length",
         "/dl/Quillbeam-Setup.exe",
         {200, installer, Mode::complete, false},
         true,
         true,
         UpdateError::none,
         0},
        {"status 404",
         "/dl/Quillbeam-Setup.exe",
         {404, "missing"},
         true,
         true,
         UpdateError::downloadStatus,
         404},
        {"an address ending in /", "/dl/", {200, installer}, true, true, UpdateError::downloadFailed, 0},
        {"an address ending in ..", "/dl/..", {200, installer}, true, true, UpdateError::downloadFailed, 0},
        {"a dropped connection",
         "/dl/Quillbeam-Setup.exe",
         {200, installer, Mode::dropHalfway},
         true,
         true,
         UpdateError::downloadFailed,
         0},
        {"a redirect to http:",
         "/dl/Quillbeam-Setup.exe",
         {302, "", Mode::complete, true, {{"Location", "http://127.0.0.1:9/Setup.exe"}}},
         true,
         true,
         UpdateError::downloadStatus,
         302},
        {"a body without end",
         "/dl/Quillbeam-Setup.exe",
         {200, {}, Mode::endless},
         true,
         true,
         UpdateError::downloadFailed,
         0},
        {"a length over the limit",
         "/dl/Quillbeam-Setup.exe",
         {200, QByteArray(2 * 1024 * 1024, 'x')},
         true,
         true,
         UpdateError::downloadFailed,
         0},
        {"an untrusted signature",
         "/dl/Quillbeam-Setup.exe",
         {200, installer},
         false,
         true,
         UpdateError::downloadFailed,
         0},
        {"no trust check on this platform",
         "/dl/Quillbeam-Setup.exe",
         {200, installer},
         true,
         false,
         UpdateError::downloadFailed,
         0},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh temporary root and a cleared log, and its trust settings are set
        // before collaborators() reads them.
        temp = std::make_unique<QTemporaryDir>();
        log.clear();
        startedBytes.clear();
        trusted = c.trusted;
        hasSignatureCheck = c.hasCheck;
        server.respond(c.path, c.response);
        server.requests.clear();

        UpdateService service(collaborators());
        offer(service, server.url(c.path));
        service.downloadAndInstall();
        // A successful download never settles, since its status stays downloading, so the wait
        // also ends when quit is logged.
        ASSERT_TRUE(waitUntil([&] { return settled(service) || log.contains(QStringLiteral("quit")); }))
            << c.name;

        const QStringList files = filesBelowRoot();
        if (c.error == UpdateError::none) {
            // On success exactly one file remains, inside a folder whose name has the expected
            // prefix, named after the address's last segment. The log order shows the signature is
            // checked before saving, and that the installer starts before the quit.
            ASSERT_EQ(files.size(), 1) << c.name;
            EXPECT_TRUE(files[0].startsWith(QStringLiteral("quillbeam-update-"))) << c.name;
            EXPECT_TRUE(files[0].endsWith(QStringLiteral("/Quillbeam-Setup.exe"))) << c.name;
            const QString path = QDir(temp->path()).filePath(files[0]);
            EXPECT_EQ(log,
                      QStringList({QStringLiteral("verify %1 by Quillbeam").arg(path), QStringLiteral("save"),
                                   QStringLiteral("start ") + path, QStringLiteral("quit")}))
                << c.name;
            EXPECT_EQ(startedBytes, installer) << c.name;
            EXPECT_EQ(service.state().status, UpdateCheckStatus::downloading) << c.name;
            continue;
        }
        // On failure the installer is never started and quit is never called, whichever step
        // failed.
        EXPECT_EQ(service.state().status, UpdateCheckStatus::error) << c.name;
        EXPECT_EQ(service.state().error, c.error) << c.name;
        EXPECT_EQ(service.state().errorStatusCode, c.statusCode) << c.name;
        EXPECT_FALSE(log.contains(QStringLiteral("quit"))) << c.name;
        for (const QString& entry : log) {
            EXPECT_FALSE(entry.startsWith(QStringLiteral("start"))) << c.name;
        }
        // Whether the transfer or the check failed, neither the file nor its folder remains.
        EXPECT_TRUE(files.isEmpty()) << c.name << " left " << files.join(' ').toStdString();
        EXPECT_EQ(QDir(temp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList())
            << c.name;
        // "/dl/" and "/dl/.." yield no file name, so the download must be refused before any
        // request is sent.
        if (!c.path.endsWith(QStringLiteral(".exe"))) {
            EXPECT_FALSE(server.requests.contains(c.path))
                << c.name << ": no request for an address without a file name";
        }
    }
}

// With a length, progress must never go down and must end at exactly 1.0. Without a length, every
// reported value stays 0. The log is cleared after offer so the quit wait refers to this download
// only.
TEST_F(UpdateServiceTest, ProgressFollowsTheLengthAndStaysAtZeroWithoutOne)
{
    const QByteArray installer(900 * 1024, 'q');
    for (const bool withLength : {true, false}) {
        server.respond(QStringLiteral("/Setup.exe"),
                       TestResponse{200, installer, Mode::complete, withLength});
        UpdateService service(collaborators());
        offer(service, server.url(QStringLiteral("/Setup.exe")));
        QList<double> seen;
        QObject watcher;
        // The watcher object ties the lifetime of the state callback. Each state change appends
        // its downloadProgress value to seen.
        service.watch(&watcher, [&seen](const UpdateSectionState& s) { seen.append(s.downloadProgress); });
        log.clear();
        service.downloadAndInstall();
        ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("quit")); })) << withLength;
        ASSERT_FALSE(seen.isEmpty());
        if (withLength) {
            EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
            EXPECT_DOUBLE_EQ(seen.last(), 1.0);
        } else {
            EXPECT_EQ(seen, QList<double>(seen.size(), 0.0));
        }
    }
}

TEST_F(UpdateServiceTest, ASilentOrStalledDownloadEndsWhenItsTimeIsUp)
{
    const QByteArray installer(200 * 1024, 'i');
    // Silent never sends headers. stallHalfway sends half the body and then stops.
    server.respond(QStringLiteral("/silent.exe"), TestResponse{200, installer, Mode::silent});
    server.respond(QStringLiteral("/stalled.exe"), TestResponse{200, installer, Mode::stallHalfway});

    UpdateService silent(collaborators());
    offer(silent, server.url(QStringLiteral("/silent.exe")));
    silent.downloadAndInstall();
    ASSERT_TRUE(waitUntil([&] { return server.requests.contains(QStringLiteral("/silent.exe")); }));
    // The body may take its time: only the headers' wait ends a silent server.
    EXPECT_EQ(scheduler.pass(UpdateService::kDownloadStallTimeout), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(silent.state().status, UpdateCheckStatus::downloading);
    EXPECT_EQ(scheduler.pass(UpdateService::kDownloadHeadersTimeout), 1);
    ASSERT_TRUE(waitUntil([&] { return settled(silent); }));
    EXPECT_EQ(silent.state().error, UpdateError::downloadFailed);

    UpdateService stalled(collaborators());
    offer(stalled, server.url(QStringLiteral("/stalled.exe")));
    stalled.downloadAndInstall();
    // Waiting for half the bytes ensures data arrived before the first stall period ends.
    ASSERT_TRUE(waitUntil([&] { return stalled.state().downloadProgress >= 0.5; }));
    // Data arrived in the first period, none in the second. (The first service's own wait, left
    // over, passes too and changes nothing.)
    EXPECT_GE(scheduler.pass(UpdateService::kDownloadStallTimeout), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(stalled.state().status, UpdateCheckStatus::downloading);
    // The second stall period with no new data ends the download. The empty log and empty folder
    // show that nothing was verified, saved or started, and no partial file remains.
    EXPECT_EQ(scheduler.pass(UpdateService::kDownloadStallTimeout), 1);
    ASSERT_TRUE(waitUntil([&] { return settled(stalled); }));
    EXPECT_EQ(stalled.state().error, UpdateError::downloadFailed);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(filesBelowRoot().isEmpty());
}

// installerFileName keeps only the last path segment, after percent-decoding, and ignores the
// query and fragment. An empty segment, "." and ".." give nothing. A decoded %2F splits the
// segment, so "evil.exe" is kept. A name holding a backslash or a drive-letter colon gives
// nothing.
TEST(UpdateInstallerNameTest, TakesTheBaseNameOfThePathOnly)
{
    const struct
    {
        const char* url;
        std::optional<QString> name;
    } cases[] = {
        {"https://e.test/downloads/Quillbeam-Setup-1.5.exe", QStringLiteral("Quillbeam-Setup-1.5.exe")},
        {"https://e.test/Setup.exe?from=../../x.exe#y", QStringLiteral("Setup.exe")},
        {"https://e.test/a%20b.exe", QStringLiteral("a b.exe")},
        {"https://e.test/downloads/", std::nullopt},
        {"https://e.test", std::nullopt},
        {"https://e.test/.", std::nullopt},
        {"https://e.test/..", std::nullopt},
        {"https://e.test/x/..%2F..%2Fevil.exe", QStringLiteral("evil.exe")},
        {"https://e.test/x/..%5C..%5Cevil.exe", std::nullopt},
        {"https://e.test/C:evil.exe", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateService::installerFileName(QUrl(QString::fromLatin1(c.url))), c.name) << c.url;
    }
}

} // namespace
