#pragma once

#include "utils/json.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>

namespace qb {

struct CrashReporterOptions
{
    QString release;
    QString environment;
    double tracesSampleRate = 1.0;
    // Where reports are posted; empty keeps them on disk only.
    QUrl endpoint;
    // Where report files are written.
    QString reportFolder;

    // The program's options: its release, "production", every trace sampled, the endpoint chosen
    // at build time and "CrashReports" in the support folder.
    static CrashReporterOptions defaults();
};

// Delivers one report to the service.
class CrashReportSender
{
public:
    virtual ~CrashReportSender() = default;
    // Calls done on the user-interface thread, with true once the service accepted the report.
    virtual void send(const QUrl& endpoint, const QByteArray& report, std::function<void(bool)> done) = 0;
};

// Crash and error reports: each is a JSON file in the report folder, posted to the service when
// an endpoint is set and deleted once the service took it.
class CrashReporter
{
public:
    static constexpr const char* releaseName = "quillbeam-windows@1.4.3";
    static constexpr const char* reportFolderName = "CrashReports";

    static CrashReporter& instance();

    // From now on, exceptions nobody catches and fatal signals leave a report; reports left by an
    // earlier crash are sent when an endpoint is set. Only the newest keptReports reports are
    // kept: without an endpoint nothing else would ever remove them.
    void start(CrashReporterOptions options);
    // Restores the previous handlers, forgets the breadcrumbs and ends the sends in flight;
    // captures are ignored until the next start.
    void stop();
    bool isStarted() const { return m_started; }
    const CrashReporterOptions& options() const { return m_options; }

    // Each writes one report and gives its file path, or nothing when no report was written.
    QString captureException(const std::exception_ptr& error);
    QString captureMessage(const QString& message);
    // Remembered, with the time, in the reports that follow (the most recent ones only).
    void addBreadcrumb(const QString& text);

    // Runs the start-up job; what escapes it is reported and then thrown on.
    void guardedStart(const std::function<void()>& job);

    // Not owned; nullptr returns to the network sender.
    void setSender(CrashReportSender* sender);

    static constexpr int maxBreadcrumbs = 100;
    static constexpr int keptReports = 10;

private:
    CrashReporter();
    ~CrashReporter();
    struct Private;

    json::Json newReport(const QString& id, const char* level, const QString& timestamp) const;
    QString writeReport(const char* level, const char* key, json::Json value, bool deliverNow);
    void deliver(const QString& path);
    void pruneReports() const;
    void refreshSignalReports();
    friend void onTerminate();

    bool m_started = false;
    CrashReporterOptions m_options;
    std::unique_ptr<Private> m_private;
};

} // namespace qb
