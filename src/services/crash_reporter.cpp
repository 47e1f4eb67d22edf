#include "services/crash_reporter.h"

#include "utils/async.h"
#include "utils/clock.h"
#include "utils/file_io.h"
#include "utils/http_client.h"
#include "utils/json.h"
#include "utils/log.h"
#include "utils/uuid.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRecursiveMutex>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <deque>
#include <string>
#include <typeinfo>

#include <csignal>
#include <ctime>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace qb {

namespace {

constexpr std::chrono::milliseconds kSendTimeout{15000};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr const char* kFatalSignalNames[] = {"SIGSEGV", "SIGBUS", "SIGFPE", "SIGILL", "SIGABRT"};
constexpr int kFatalSignalCount = sizeof(kFatalSignals) / sizeof(kFatalSignals[0]);
// Same width as an ISO time with milliseconds: "2026-01-31T23:59:59.999Z".
constexpr size_t kStampLength = 24;

// Stands for the stack in a report formatted ahead of time: a JSON string, replaced whole.
constexpr const char* kStackPlaceholder = "@@stack@@";
constexpr size_t kStackPlaceholderLength = 11; // with its quotes
constexpr int kMaxFrames = 64;

// A fatal-signal report formatted ahead of time: the handler may not allocate, so it only adds
// the time and the stack at known offsets and writes the bytes.
struct SignalReports
{
    std::string path;
    std::string text[kFatalSignalCount];
    size_t stampOffset[kFatalSignalCount] = {};
    size_t stackOffset[kFatalSignalCount] = {};
};

std::atomic<const SignalReports*> g_signalReports{nullptr};
// One fatal report per process: abort() after an uncaught exception must not add a second.
std::atomic<bool> g_fatalReportWritten{false};
using SignalAction = struct sigaction;
SignalAction g_previousActions[kFatalSignalCount];
std::terminate_handler g_previousTerminate = nullptr;
// A stack overflow leaves no room for the handler on the thread's own stack.
alignas(16) char g_alternateStack[64 * 1024];

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (written == 0) {
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

void putDigits(char* out, long long value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

// The current UTC time in ISO form, with nothing but arithmetic (usable in a signal handler).
void formatStamp(char* out)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    long long days = now.tv_sec / 86400;
    long long seconds = now.tv_sec % 86400;
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    // Civil date from a day count since 1970-01-01.
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long dayOfEra = z - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long mp = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    putDigits(out, year, 4);
    out[4] = '-';
    putDigits(out + 5, month, 2);
    out[7] = '-';
    putDigits(out + 8, day, 2);
    out[10] = 'T';
    putDigits(out + 11, seconds / 3600, 2);
    out[13] = ':';
    putDigits(out + 14, seconds / 60 % 60, 2);
    out[16] = ':';
    putDigits(out + 17, seconds % 60, 2);
    out[19] = '.';
    putDigits(out + 20, now.tv_nsec / 1000000, 3);
    out[23] = 'Z';
}

// Writes the bytes of `text` with every character that could end or escape a JSON string, or
// start a path, replaced by '?' (symbol and module names are plain identifiers and file names).
bool writeJsonSafe(int fd, const char* text, size_t limit)
{
    char buffer[256];
    size_t length = 0;
    for (; text[length] != '\0' && length < limit && length < sizeof(buffer); ++length) {
        const char c = text[length];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '.' || c == '$' || c == '@' || c == '-' || c == '+';
        buffer[length] = plain ? c : '?';
    }
    return writeAll(fd, buffer, length);
}

bool writeHex(int fd, uintptr_t value)
{
    char digits[2 + 2 * sizeof(uintptr_t)];
    size_t at = sizeof(digits);
    do {
        digits[--at] = "0123456789abcdef"[value & 0xf];
        value >>= 4;
    } while (value != 0 && at > 2);
    digits[--at] = 'x';
    digits[--at] = '0';
    return writeAll(fd, digits + at, sizeof(digits) - at);
}

// The stack as a JSON array of frames, "0x<address> <module>+0x<offset> <symbol>+0x<offset>",
// the module by its file name alone (the folders may name the user). backtrace() was called once
// at the start, so that it does not load its unwinder here; dladdr() only reads the loader's
// tables.
bool writeStack(int fd)
{
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    bool ok = writeAll(fd, "[", 1);
    for (int i = 0; i < count && ok; ++i) {
        const auto address = reinterpret_cast<uintptr_t>(frames[i]);
        ok = (i == 0 || writeAll(fd, ",", 1)) && writeAll(fd, "\"", 1) && writeHex(fd, address);
        Dl_info info{};
        if (ok && ::dladdr(frames[i], &info) != 0) {
            if (info.dli_fname && info.dli_fbase) {
                const char* name = std::strrchr(info.dli_fname, '/');
                ok = writeAll(fd, " ", 1) && writeJsonSafe(fd, name ? name + 1 : info.dli_fname, 128) &&
                     writeAll(fd, "+", 1) &&
                     writeHex(fd, address - reinterpret_cast<uintptr_t>(info.dli_fbase));
            }
            if (ok && info.dli_sname && info.dli_saddr) {
                ok = writeAll(fd, " ", 1) && writeJsonSafe(fd, info.dli_sname, 200) && writeAll(fd, "+", 1) &&
                     writeHex(fd, address - reinterpret_cast<uintptr_t>(info.dli_saddr));
            }
        }
        ok = ok && writeAll(fd, "\"", 1);
    }
    return ok && writeAll(fd, "]", 1);
}

void onFatalSignal(int signal)
{
    const SignalReports* reports = g_signalReports.load();
    if (reports && !g_fatalReportWritten.exchange(true)) {
        for (int i = 0; i < kFatalSignalCount; ++i) {
            if (kFatalSignals[i] != signal) {
                continue;
            }
            const int fd = ::open(reports->path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) {
                const std::string& text = reports->text[i];
                const size_t offset = reports->stampOffset[i];
                const size_t stack = reports->stackOffset[i];
                const size_t rest = stack + kStackPlaceholderLength;
                char stamp[kStampLength];
                formatStamp(stamp);
                const bool whole =
                    writeAll(fd, text.data(), offset) && writeAll(fd, stamp, kStampLength) &&
                    writeAll(fd, text.data() + offset + kStampLength, stack - offset - kStampLength) &&
                    writeStack(fd) && writeAll(fd, text.data() + rest, text.size() - rest);
                // A short report (a full disk) would be sent as a broken one at the next start.
                if (::close(fd) != 0 || !whole) {
                    ::unlink(reports->path.c_str());
                }
            }
        }
    }
    // The handler was installed with SA_RESETHAND: raised again, the signal ends the process as
    // it would have without us.
    ::raise(signal);
}

QString demangle(const char* name)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    QString result = QString::fromUtf8(status == 0 && readable ? readable : name);
    std::free(readable);
    return result;
}

json::Json describeException(const std::exception_ptr& error)
{
    QString type = QStringLiteral("unknown");
    QString message = QStringLiteral("unknown error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        type = demangle(typeid(e).name());
        // As a log line would say it: no path, no excerpt of a file.
        message = logText(e);
    } catch (...) {
        if (const std::type_info* info = abi::__cxa_current_exception_type()) {
            type = demangle(info->name());
        }
    }
    return json::Json{{"type", json::toStd(type)}, {"message", json::toStd(message)}};
}

QString nowStamp()
{
    return Clock::current().now().toUTC().toString(Qt::ISODateWithMs);
}

class NetworkCrashReportSender final : public CrashReportSender
{
public:
    void send(const QUrl& endpoint, const QByteArray& report, std::function<void(bool)> done) override
    {
        // Owned by the application so that it goes before Qt does. Made at the first report, and
        // tried again at the next one when the network could not be taken up.
        if (!m_client) {
            QString why;
            m_client = HttpClient::create(QCoreApplication::instance(), why);
            if (!m_client) {
                qbWarning(lcServices) << "Error sending crash report: " << why;
                done(false);
                return;
            }
        }
        HttpRequest request;
        request.url = endpoint;
        request.contentType = "application/json";
        request.transferTimeout = kSendTimeout;
        HttpReply* reply = m_client->post(request, report);
        QObject::connect(reply, &HttpReply::finished, reply, [reply, done = std::move(done)] {
            const int status = reply->statusCode().value_or(0);
            const bool accepted = !reply->failed() && status >= 200 && status < 300;
            if (!accepted) {
                qbWarning(lcServices) << "Error sending crash report: " << reply->errorString();
            }
            done(accepted);
            reply->deleteLater();
        });
    }

    // Ends the sends in flight, whose reports stay for the next start, and lets the next send
    // take up the network afresh.
    void reset() { delete m_client; }

private:
    QPointer<HttpClient> m_client;
};

} // namespace

struct CrashReporter::Private
{
    QRecursiveMutex mutex;
    std::deque<json::Json> breadcrumbs;
    // The report in use by the handler and the one before it stay alive: a signal may arrive
    // while the next one is published.
    std::deque<std::unique_ptr<SignalReports>> signalReports;
    NetworkCrashReportSender networkSender;
    CrashReportSender* sender = nullptr;

    json::Json breadcrumbList() const
    {
        json::Json list = json::Json::array();
        for (const json::Json& crumb : breadcrumbs) {
            list.push_back(crumb);
        }
        return list;
    }
};

CrashReporterOptions CrashReporterOptions::defaults()
{
    CrashReporterOptions options;
    options.release = QString::fromLatin1(CrashReporter::releaseName);
    options.environment = QStringLiteral("production");
    options.tracesSampleRate = 1.0;
    options.endpoint = QUrl(QString::fromUtf8(QB_CRASH_ENDPOINT));
    options.reportFolder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                               .filePath(QString::fromLatin1(CrashReporter::reportFolderName));
    return options;
}

CrashReporter::CrashReporter() : m_private(std::make_unique<Private>()) {}

CrashReporter::~CrashReporter() = default;

CrashReporter& CrashReporter::instance()
{
    static CrashReporter reporter;
    return reporter;
}

void onTerminate()
{
    if (!g_fatalReportWritten.exchange(true)) {
        CrashReporter& reporter = CrashReporter::instance();
        if (const std::exception_ptr error = std::current_exception()) {
            reporter.writeReport("fatal", "exception", describeException(error), false);
        } else {
            reporter.writeReport("fatal", "message", "terminate called without an active exception", false);
        }
    }
    if (g_previousTerminate) {
        g_previousTerminate();
    }
    std::abort();
}

void CrashReporter::start(CrashReporterOptions options)
{
    if (m_started) {
        stop();
    }
    m_options = std::move(options);
    // The signal handler cannot create folders; make it now.
    try {
        fileio::makeFolder(m_options.reportFolder);
    } catch (const fileio::FileError& e) {
        qbWarning(lcServices) << "Error creating the crash report folder: " << e.reason();
    }
    pruneReports();
    m_started = true;
    g_fatalReportWritten = false;
    refreshSignalReports();

    // The first backtrace() loads the unwinder, which allocates: not in the signal handler.
    void* warmUp[1];
    ::backtrace(warmUp, 1);
    stack_t alternate{};
    alternate.ss_sp = g_alternateStack;
    alternate.ss_size = sizeof(g_alternateStack);
    sigaltstack(&alternate, nullptr);
    SignalAction action{};
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kFatalSignalCount; ++i) {
        sigaction(kFatalSignals[i], &action, &g_previousActions[i]);
    }
    g_previousTerminate = std::set_terminate(onTerminate);

    // Reports an earlier run could not send, a crash's among them.
    if (!m_options.endpoint.isEmpty()) {
        const QDir folder(m_options.reportFolder);
        const QStringList pending = folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
        for (const QString& name : pending) {
            deliver(folder.filePath(name));
        }
    }
}

void CrashReporter::stop()
{
    if (!m_started) {
        return;
    }
    for (int i = 0; i < kFatalSignalCount; ++i) {
        sigaction(kFatalSignals[i], &g_previousActions[i], nullptr);
    }
    std::set_terminate(g_previousTerminate);
    g_previousTerminate = nullptr;
    g_signalReports = nullptr;
    const QMutexLocker lock(&m_private->mutex);
    m_private->signalReports.clear();
    m_private->breadcrumbs.clear();
    m_private->networkSender.reset();
    m_started = false;
}

QString CrashReporter::captureException(const std::exception_ptr& error)
{
    return writeReport("error", "exception", describeException(error), true);
}

QString CrashReporter::captureMessage(const QString& message)
{
    return writeReport("info", "message", json::toStd(message), true);
}

void CrashReporter::addBreadcrumb(const QString& text)
{
    const QMutexLocker lock(&m_private->mutex);
    m_private->breadcrumbs.push_back(
        json::Json{{"timestamp", json::toStd(nowStamp())}, {"message", json::toStd(text)}});
    while (m_private->breadcrumbs.size() > static_cast<size_t>(maxBreadcrumbs)) {
        m_private->breadcrumbs.pop_front();
    }
    if (m_started) {
        refreshSignalReports();
    }
}

void CrashReporter::guardedStart(const std::function<void()>& job)
{
    try {
        job();
    } catch (...) {
        captureException(std::current_exception());
        throw;
    }
}

void CrashReporter::setSender(CrashReportSender* sender)
{
    const QMutexLocker lock(&m_private->mutex);
    m_private->sender = sender;
}

json::Json CrashReporter::newReport(const QString& id, const char* level, const QString& timestamp) const
{
    return json::Json{
        {"id", json::toStd(id)},
        {"timestamp", json::toStd(timestamp)},
        {"level", level},
        {"release", json::toStd(m_options.release)},
        {"environment", json::toStd(m_options.environment)},
        {"tracesSampleRate", m_options.tracesSampleRate},
    };
}

QString CrashReporter::writeReport(const char* level, const char* key, json::Json value, bool deliverNow)
{
    if (!m_started) {
        return {};
    }
    const QString id = newUuid();
    QString path = QDir(m_options.reportFolder).filePath(id + QStringLiteral(".json"));
    try {
        json::Json report = newReport(id, level, nowStamp());
        report[key] = std::move(value);
        {
            const QMutexLocker lock(&m_private->mutex);
            report["breadcrumbs"] = m_private->breadcrumbList();
        }
        const QByteArray bytes = json::dump(report);
        fileio::makeFolder(m_options.reportFolder);
        fileio::writeFile(path, bytes);
    } catch (const std::exception& e) {
        qbWarning(lcServices) << "Error writing a crash report: " << logText(e);
        return {};
    }
    if (deliverNow) {
        deliver(path);
    }
    return path;
}

void CrashReporter::pruneReports() const
{
    QDir folder(m_options.reportFolder);
    // Newest first; reports of one time by name, so that two starts keep the same ones.
    QFileInfoList reports =
        folder.entryInfoList({QStringLiteral("*.json")}, QDir::Files | QDir::Hidden, QDir::Name);
    std::stable_sort(reports.begin(), reports.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() > b.lastModified();
    });
    for (qsizetype i = keptReports; i < reports.size(); ++i) {
        if (!QFile::remove(reports[i].filePath())) {
            qbWarning(lcServices) << "Error removing an old crash report";
        }
    }
}

void CrashReporter::deliver(const QString& path)
{
    if (m_options.endpoint.isEmpty()) {
        return;
    }
    QByteArray report;
    try {
        report = fileio::readFile(path);
    } catch (const fileio::FileError& e) {
        qbWarning(lcServices) << "Error reading a crash report: " << e.reason();
        return;
    }
    CrashReportSender* sender = nullptr;
    {
        const QMutexLocker lock(&m_private->mutex);
        sender = m_private->sender ? m_private->sender : &m_private->networkSender;
    }
    // Sent reports are removed; the others wait in the folder for the next start.
    sender->send(m_options.endpoint, report, [path](bool accepted) {
        if (accepted) {
            QFile::remove(path);
        }
    });
}

void CrashReporter::refreshSignalReports()
{
    const QMutexLocker lock(&m_private->mutex);
    auto reports = std::make_unique<SignalReports>();
    const QString id = newUuid();
    reports->path = QDir(m_options.reportFolder).filePath(id + QStringLiteral(".json")).toStdString();
    const QString placeholder(static_cast<qsizetype>(kStampLength), QLatin1Char('@'));
    const std::string stdPlaceholder = json::toStd(placeholder);
    try {
        for (int i = 0; i < kFatalSignalCount; ++i) {
            json::Json report = newReport(id, "fatal", placeholder);
            report["signal"] = json::Json{{"number", kFatalSignals[i]}, {"name", kFatalSignalNames[i]}};
            report["stack"] = kStackPlaceholder;
            report["breadcrumbs"] = m_private->breadcrumbList();
            const QByteArray bytes = json::dump(report);
            reports->text[i].assign(bytes.constData(), static_cast<size_t>(bytes.size()));
            // The time comes right after the id, and the stack before the breadcrumbs: both before
            // any text of ours that could look alike.
            reports->stampOffset[i] = reports->text[i].find(stdPlaceholder);
            reports->stackOffset[i] = reports->text[i].find('"' + std::string(kStackPlaceholder) + '"');
            if (reports->stampOffset[i] == std::string::npos ||
                reports->stackOffset[i] == std::string::npos ||
                reports->stackOffset[i] < reports->stampOffset[i] + kStampLength) {
                qbWarning(lcServices) << "Error preparing crash report: its layout is not the expected one";
                return;
            }
        }
    } catch (const std::exception& e) {
        qbWarning(lcServices) << "Error preparing a crash report: " << logText(e);
        return;
    }
    g_signalReports = reports.get();
    m_private->signalReports.push_back(std::move(reports));
    while (m_private->signalReports.size() > 2) {
        m_private->signalReports.pop_front();
    }
}

} // namespace qb
