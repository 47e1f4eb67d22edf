/*
 * Tests drive the process-wide CrashReporter singleton. Each fixture points it at a report folder
 * inside a temporary directory and at a RecordingSender that holds uploads instead of sending
 * them, then stops it and detaches the sender on teardown. Tests capture exceptions, messages and
 * breadcrumbs, then read back the JSON files written to the folder. Others check that start prunes
 * old reports, that sent reports are deleted once accepted, and that the built-in sender posts to
 * a local TCP server. Fatal signals and uncaught exceptions are raised in a forked child, so the
 * parent can read the report the handlers left.
 */
#include "services/crash_reporter.h"

#include "utils/async.h"
#include "utils/file_io.h"
#include "utils/json.h"

#include "support/async_wait.h"
#include "support/captured_log.h"
#include "support/direct_http_transport.h"
#include "support/fake_time.h"
#include "support/test_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <vector>

using namespace qb;

namespace {

using qb::test::readFile;

// Gives the exception that json::parse throws on text, or an empty exception_ptr when the text
// parses. This lets the case table hold a real parser error with its exact message.
std::exception_ptr parseFailure(const QByteArray& text)
{
    try {
        json::parse(text);
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

// Records every send call in order and does no I/O. A test settles a send by calling its stored
// done callback with true (accepted) or false (refused), in any order it likes.
class RecordingSender final : public CrashReportSender
{
public:
    struct Sent
    {
        QUrl endpoint;
        QByteArray report;
        std::function<void(bool)> done;
    };
    // The callback is moved into the record, so the reporter learns the outcome only when, and if,
    // the test calls it.
    void send(const QUrl& endpoint, const QByteArray& report, std::function<void(bool)> done) override
    {
        sent.push_back({endpoint, report, std::move(done)});
    }
    std::vector<Sent> sent;
};

// Members are built in declaration order, so the fake time exists before the folder and the
// sender. Reports and breadcrumbs are then stamped with the fixed UTC time given here.
class CrashReporterTest : public ::testing::Test
{
protected:
    CrashReporterTest() : time(QDateTime(QDate(2026, 2, 6), QTime(14, 30), Qt::UTC))
    {
        // The sender is installed before any test calls start(), so reports that start sends on
        // its own also reach the recorder.
        reporter().setSender(&sender);
    }
    ~CrashReporterTest() override
    {
        // The singleton lives past this fixture while sender is destroyed with it. Stopping the
        // reporter and clearing the pointer here keeps the next test from starting with this
        // test's sender and folder.
        reporter().stop();
        reporter().setSender(nullptr);
    }

    static CrashReporter& reporter() { return CrashReporter::instance(); }

    // Keeps the default release, environment and sample rate that expectOptions checks, and
    // overrides only the endpoint and the folder. An empty endpoint means nothing is sent (see
    // WithoutEndpointNothingIsSent).
    void start(const QUrl& endpoint = {})
    {
        CrashReporterOptions options = CrashReporterOptions::defaults();
        options.endpoint = endpoint;
        options.reportFolder = folder();
        reporter().start(options);
    }

    // The subfolder is not created here; NothingIsWrittenBeforeTheStart relies on it being absent
    // until the reporter makes it.
    QString folder() const { return dir.path() + "/CrashReports"; }
    QStringList reportFiles() const
    {
        // Only *.json files, sorted by name: the notes.txt file is left out, and the result can be
        // compared with a sorted QStringList.
        return QDir(folder()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    }
    // The one report in the folder.
    json::Json onlyReport() const
    {
        const QStringList files = reportFiles();
        EXPECT_EQ(files.size(), 1) << files.join(", ").toStdString();
        // When the count is wrong the EXPECT above records the failure. An empty folder then
        // yields a null Json instead of calling first() on an empty list.
        return files.isEmpty() ? json::Json() : json::parse(readFile(QDir(folder()).filePath(files.first())));
    }

    // These are the values DefaultsAreTheProgramsOptions asserts, so a match shows the report was
    // written with the options given at start.
    void expectOptions(const json::Json& report) const
    {
        EXPECT_EQ(report.value("release", ""), "quillbeam-windows@1.4.3");
        EXPECT_EQ(report.value("environment", ""), "production");
        EXPECT_EQ(report.value("tracesSampleRate", 0.0), 1.0);
    }

    test::ScopedTime time;
    QTemporaryDir dir;
    RecordingSender sender;
};

TEST_F(CrashReporterTest, DefaultsAreTheProgramsOptions)
{
    const CrashReporterOptions options = CrashReporterOptions::defaults();
    EXPECT_EQ(options.release, "quillbeam-windows@1.4.3");
    EXPECT_EQ(options.environment, "production");
    EXPECT_EQ(options.tracesSampleRate, 1.0);
    EXPECT_EQ(options.reportFolder,
              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/CrashReports");
}

TEST_F(CrashReporterTest, ExceptionReportCarriesTheOptionsAndTheError)
{
    // The expected type name and message of each error. A non-exception value (int) is reported as
    // "unknown error", and a FileError keeps only its second constructor argument as the message.
    struct Case
    {
        std::exception_ptr error;
        const char* type;
        const char* message;
    };
    const Case cases[] = {
        {std::make_exception_ptr(Error("panels.json unreadable")), "qb::Error", "panels.json unreadable"},
        {std::make_exception_ptr(std::out_of_range("index 7")), "std::out_of_range", "index 7"},
        {std::make_exception_ptr(42), "int", "unknown error"},
        // As a log line would say them: no path (it holds the user's name), no excerpt of a file.
        {std::make_exception_ptr(fileio::FileError(
             "Cannot write /home/PT-SECRET/panels.json: No space left on device", "No space left on device")),
         "qb::fileio::FileError", "No space left on device"},
        {parseFailure("[\"PT-SECRET\n\"]"), "qb::json::JsonError",
         "parse error at line 2, column 0 (byte 12): syntax error while parsing value - invalid string: "
         "control "
         "character U+000A (LF) must be escaped to \\u000A or \\n"},
    };
    start();
    for (const Case& c : cases) {
        // The returned path is the file just written. Its name, minus ".json", must equal the
        // report's id.
        const QString path = reporter().captureException(c.error);
        ASSERT_TRUE(QFileInfo::exists(path)) << c.type;
        const json::Json report = json::parse(readFile(path));
        expectOptions(report);
        EXPECT_EQ(report.value("level", ""), "error");
        EXPECT_EQ(QString::fromStdString(report.value("id", "")) + ".json", QFileInfo(path).fileName());
        EXPECT_EQ(report.value("timestamp", ""), "2026-02-06T14:30:00.000Z");
        EXPECT_EQ(report["exception"].value("type", ""), c.type);
        EXPECT_EQ(report["exception"].value("message", ""), c.message);
    }
    // All five captures share one timestamp, yet each one leaves its own file.
    EXPECT_EQ(reportFiles().size(), 5);
}

TEST_F(CrashReporterTest, StartKeepsOnlyTheNewestReports)
{
    // Reports with no endpoint to take them, from many earlier starts, newest last.
    const QDateTime first = QDateTime::currentDateTimeUtc().addDays(-30);
    // prepend() leaves written ordered newest first, so its first keptReports names are the newest
    // files.
    QStringList written;
    for (int i = 0; i < CrashReporter::keptReports + 5; ++i) {
        // Named against their age, so that an order by name would keep the wrong ones.
        const QString name = QStringLiteral("%1.json").arg(99 - i);
        const QString path = QDir(folder()).filePath(name);
        test::writeFile(path, "{}");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // setFileTime needs an open file. Each file's modification time is one minute later than
        // the one before.
        ASSERT_TRUE(file.setFileTime(first.addSecs(i * 60), QFileDevice::FileModificationTime));
        written.prepend(name);
    }
    // A file that is not a report must survive pruning (checked below).
    test::writeFile(QDir(folder()).filePath("notes.txt"), "not a report");

    start();

    // Sorted because reportFiles() lists by name.
    QStringList newest = written.mid(0, CrashReporter::keptReports);
    newest.sort();
    EXPECT_EQ(reportFiles(), newest);
    EXPECT_TRUE(QFileInfo::exists(QDir(folder()).filePath("notes.txt")));
}

TEST_F(CrashReporterTest, MessageReportCarriesTheRecentBreadcrumbs)
{
    start();
    reporter().addBreadcrumb("MainScreen");
    // The 1.5 s step makes the second breadcrumb's timestamp end in .500, as the expected array
    // shows.
    time.clock.advanceMs(1500);
    reporter().addBreadcrumb("Settings");
    reporter().captureMessage("WinSparkle initialization failed");

    const json::Json report = onlyReport();
    expectOptions(report);
    EXPECT_EQ(report.value("level", ""), "info");
    EXPECT_EQ(report.value("message", ""), "WinSparkle initialization failed");
    const json::Json expected = json::parse(R"([
        {"timestamp": "2026-02-06T14:30:00.000Z", "message": "MainScreen"},
        {"timestamp": "2026-02-06T14:30:01.500Z", "message": "Settings"}])");
    EXPECT_EQ(report["breadcrumbs"], expected);

    // Only the most recent ones are kept.
    for (int i = 0; i < CrashReporter::maxBreadcrumbs + 5; ++i) {
        reporter().addBreadcrumb(QString::number(i));
    }
    const json::Json later = json::parse(readFile(reporter().captureMessage("later")));
    // maxBreadcrumbs + 5 numbered crumbs follow the two earlier ones. Only the last maxBreadcrumbs
    // of them are kept, so "MainScreen", "Settings" and crumbs "0" to "4" are all dropped and "5"
    // comes first.
    ASSERT_EQ(later["breadcrumbs"].size(), static_cast<size_t>(CrashReporter::maxBreadcrumbs));
    EXPECT_EQ(later["breadcrumbs"].front().value("message", ""), "5");
}

TEST_F(CrashReporterTest, NothingIsWrittenBeforeTheStart)
{
    // Before start, a capture writes nothing and returns an empty path; the report folder is not
    // even created.
    EXPECT_TRUE(reporter().captureMessage("too early").isEmpty());
    EXPECT_TRUE(reporter().captureException(std::make_exception_ptr(Error("too early"))).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

// guardedStart runs the job. An exception that escapes it is written as an exception report and
// then thrown on to the caller with its message unchanged.
TEST_F(CrashReporterTest, GuardedStartReportsWhatEscapesAndThrowsItOn)
{
    struct Case
    {
        const char* name;
        std::function<void()> job;
        const char* error; // nullptr: the job succeeds
    };
    const Case cases[] = {
        {"migration throws", [] { throw Error("migration failed"); }, "migration failed"},
        {"storage throws", [] { throw Error("storage failed"); }, "storage failed"},
        {"succeeds", [] {}, nullptr},
    };
    start();
    for (const Case& c : cases) {
        // Counted per case, so each failing job must add exactly one file and a succeeding job
        // none.
        const int before = reportFiles().size();
        QString thrown;
        try {
            reporter().guardedStart(c.job);
        } catch (const std::exception& e) {
            thrown = QString::fromUtf8(e.what());
        }
        if (!c.error) {
            EXPECT_TRUE(thrown.isEmpty()) << c.name;
            EXPECT_EQ(reportFiles().size(), before) << c.name;
            continue;
        }
        EXPECT_EQ(thrown, c.error) << c.name;
        ASSERT_EQ(reportFiles().size(), before + 1) << c.name;
    }
    // Both failures were reported as exceptions.
    int reported = 0;
    // The folder holds only the reports from this test's two failing cases.
    for (const QString& name : reportFiles()) {
        const json::Json report = json::parse(readFile(QDir(folder()).filePath(name)));
        EXPECT_EQ(report["exception"].value("type", ""), "qb::Error");
        ++reported;
    }
    EXPECT_EQ(reported, 2);
}

TEST_F(CrashReporterTest, WithoutEndpointNothingIsSent)
{
    QDir().mkpath(folder());
    // A report left from an earlier run is already in the folder at start. With no endpoint it is
    // neither sent nor removed, so the total is that file plus the two new captures.
    QFile pending(folder() + "/left-by-a-crash.json");
    ASSERT_TRUE(pending.open(QIODevice::WriteOnly));
    pending.write("{}");
    pending.close();

    start();
    reporter().captureMessage("stays on disk");
    reporter().captureException(std::make_exception_ptr(Error("stays too")));
    EXPECT_TRUE(sender.sent.empty());
    EXPECT_EQ(reportFiles().size(), 3);
}

TEST_F(CrashReporterTest, WithEndpointReportsAreSentAndRemovedOnceAccepted)
{
    QDir().mkpath(folder());
    QFile pending(folder() + "/left-by-a-crash.json");
    ASSERT_TRUE(pending.open(QIODevice::WriteOnly));
    pending.write(R"({"level": "fatal"})");
    pending.close();

    const QUrl endpoint(QStringLiteral("https://reports.example.invalid/api"));
    start(endpoint);
    // start() alone sends the report left on disk, with its bytes unchanged.
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(sender.sent[0].report, R"({"level": "fatal"})");

    // Each capture is handed to the sender at once, with the same bytes as its file.
    const QString accepted = reporter().captureMessage("accepted");
    const QString refused = reporter().captureMessage("refused");
    ASSERT_EQ(sender.sent.size(), 3u);
    for (const auto& sent : sender.sent) {
        EXPECT_EQ(sent.endpoint, endpoint);
    }
    EXPECT_EQ(sender.sent[1].report, readFile(accepted));
    // Accepted reports are deleted when their callback runs. The refused one stays on disk.
    sender.sent[0].done(true);
    sender.sent[1].done(true);
    sender.sent[2].done(false);
    EXPECT_FALSE(QFileInfo::exists(folder() + "/left-by-a-crash.json"));
    EXPECT_FALSE(QFileInfo::exists(accepted));
    // A refused report waits for the next start.
    EXPECT_TRUE(QFileInfo::exists(refused));
}

TEST_F(CrashReporterTest, NetworkSenderPostsTheReportJson)
{
    // No proxy, so the request goes straight to the local server.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QByteArray request;
    // For each connection, the request bytes are gathered until the header end and Content-Length
    // bytes of body have arrived. The server then answers 200 and closes the connection.
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [&request, socket] {
            request += socket->readAll();
            const qsizetype headerEnd = request.indexOf("\r\n\r\n");
            const QByteArray lower = request.toLower();
            const qsizetype lengthAt = lower.indexOf("content-length:");
            if (headerEnd < 0 || lengthAt < 0) {
                return;
            }
            const qsizetype lineEnd = lower.indexOf("\r\n", lengthAt);
            // 15 is the length of "content-length:". The number after it, trimmed, is the body
            // length.
            const int length = lower.mid(lengthAt + 15, lineEnd - lengthAt - 15).trimmed().toInt();
            // The request is complete when its size reaches the header end plus the 4 bytes of the
            // blank line plus the body. For example, with the header ending at 100 and a length of
            // 50, that is 154 bytes.
            if (request.size() >= headerEnd + 4 + length) {
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
            }
        });
    });

    // With no sender set, the reporter uses its own HTTP sender; the request reaching the server
    // shows this.
    reporter().setSender(nullptr);
    start(QUrl(QStringLiteral("http://127.0.0.1:%1/reports").arg(server.serverPort())));
    const QString path = reporter().captureMessage("over the wire");
    ASSERT_FALSE(path.isEmpty());
    const QByteArray written = readFile(path);

    QElapsedTimer timer;
    timer.start();
    // Events are pumped for up to 10 s until the file is gone, because the file is deleted only
    // after the 200 reply is handled.
    while (QFileInfo::exists(path) && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(request.startsWith("POST /reports HTTP/1.1")) << request.left(200).toStdString();
    EXPECT_TRUE(request.toLower().contains("content-type: application/json"));
    // The body sent is exactly the bytes of the report file.
    EXPECT_TRUE(request.endsWith(written));
}

TEST_F(CrashReporterTest, WithoutTheNetworkAReportWaitsForTheNextStart)
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        ++connections;
        QTcpSocket* socket = server.nextPendingConnection();
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [request, socket] {
            *request += socket->readAll();
            // The whole report is in once the JSON closes.
            if (request->contains("\r\n\r\n") && request->trimmed().endsWith('}')) {
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
            }
        });
    });
    const QUrl endpoint(QStringLiteral("http://127.0.0.1:%1/reports").arg(server.serverPort()));
    reporter().setSender(nullptr);
    QString path;
    {
        // Both guards last only for this block: the log lines are captured, and HTTP transport
        // fails with the given message until the block ends.
        const test::CapturedLog captured;
        const test::FailingHttpTransport failing(QStringLiteral("the network module does not load: gone"));
        start(endpoint);
        path = reporter().captureMessage("kept on disk");
        ASSERT_FALSE(path.isEmpty());
        // Lets the queued failure be delivered, so its error line reaches the captured log.
        QCoreApplication::processEvents();
        EXPECT_TRUE(captured.lines().contains(
            QStringLiteral("Error sending crash report: the network module does not load: gone")))
            << captured.lines().join('\n').toStdString();
    }
    // A failed send keeps the file, and no connection was ever made.
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(connections, 0);

    // With the network back, the next start sends what was left.
    reporter().stop();
    start(endpoint);
    EXPECT_TRUE(qb::test::waitUntil([&] { return !QFileInfo::exists(path); }, 10000));
    EXPECT_EQ(connections, 1);
}

// Runs body in a child process and gives how it ended.
int inChild(const std::function<void()>& body)
{
    const pid_t child = fork();
    if (child == 0) {
        // No core file is written for the child's crash.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        // Sends the child's stderr to /dev/null, so crash output does not clutter the test log.
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDERR_FILENO);
        body();
        // _exit skips the atexit handlers and static destructors that the child shares with the
        // parent's test runner.
        _exit(0);
    }
    int status = 0;
    // The raw wait status, read with WIFSIGNALED, WTERMSIG and WIFEXITED.
    waitpid(child, &status, 0);
    return status;
}

TEST_F(CrashReporterTest, FatalSignalLeavesAReport)
{
    // The reporter and the breadcrumb are set up before fork, so the child inherits the handlers
    // and that state.
    start();
    reporter().addBreadcrumb("Inspector");
    const int status = inChild([] { raise(SIGSEGV); });
    // The report is written, yet the child still ends by SIGSEGV instead of exiting normally.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    const json::Json report = onlyReport();
    expectOptions(report);
    EXPECT_EQ(report.value("level", ""), "fatal");
    EXPECT_EQ(report["signal"].value("name", ""), "SIGSEGV");
    EXPECT_EQ(report["signal"].value("number", 0), SIGSEGV);
    EXPECT_EQ(report["breadcrumbs"].size(), 1u);
    EXPECT_EQ(report["breadcrumbs"][0].value("message", ""), "Inspector");
    // The handler writes the real time of the crash.
    const QDateTime when =
        QDateTime::fromString(QString::fromStdString(report.value("timestamp", "")), Qt::ISODateWithMs);
    ASSERT_TRUE(when.isValid());
    // Compared with the real clock, not the fake time, with a 60 s allowance.
    EXPECT_LT(qAbs(when.secsTo(QDateTime::currentDateTimeUtc())), 60);

    // The stack of the crash: each frame's address, its module by file name and offset (which the
    // build's debug information turns into a line) and, where the module exports it, its symbol;
    // never a folder, which may name the user.
    const json::Json& stack = report["stack"];
    ASSERT_TRUE(stack.is_array());
    // At least three frames, each one a string.
    ASSERT_GE(stack.size(), 3u);
    bool inLibc = false;
    for (const json::Json& frame : stack) {
        ASSERT_TRUE(frame.is_string());
        const std::string text = frame.get<std::string>();
        EXPECT_EQ(text.rfind("0x", 0), 0u) << text;
        EXPECT_EQ(text.find('/'), std::string::npos) << text;
        // raise() runs inside libc, so a frame in it is expected.
        inLibc = inLibc || text.find(" libc.so.6+0x") != std::string::npos;
    }
    EXPECT_TRUE(inLibc) << stack.dump();
}

TEST_F(CrashReporterTest, UncaughtExceptionLeavesOneReport)
{
    start();
    const std::function<void()> escape = [] {
        throw std::runtime_error("escaped the event loop");
    };
    const int status = inChild([&escape] {
        // Throwing out of a noexcept function calls std::terminate. The child therefore ends with
        // the exception uncaught, and the test expects SIGABRT.
        [&escape]() noexcept {
            escape();
        }();
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);

    // abort() follows, and its signal must not add a second report.
    const json::Json report = onlyReport();
    expectOptions(report);
    EXPECT_EQ(report.value("level", ""), "fatal");
    EXPECT_EQ(report["exception"].value("type", ""), "std::runtime_error");
    EXPECT_EQ(report["exception"].value("message", ""), "escaped the event loop");
}

TEST_F(CrashReporterTest, StopRestoresTheEarlierHandlers)
{
    start();
    reporter().stop();
    const int status = inChild([] { raise(SIGSEGV); });
    // The earlier handler ended the child (a sanitizer's exits instead of dying by the signal).
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Once stopped, the reporter writes nothing for the child's crash.
    EXPECT_TRUE(reportFiles().isEmpty());
}

} // namespace
