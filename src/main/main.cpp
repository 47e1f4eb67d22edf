#include "main/data_preparation.h"
#include "main/quillbeam_app.h"
#include "main/startup_trace.h"
#include "main/test_seams.h"
#include "platform/foreign_window_tracker.h"
#include "platform/platform_backends.h"
#include "services/crash_reporter.h"
#include "services/launch_file_service.h"
#include "ui/theme/app_icon.h"
#include "utils/http_client.h"
#include "utils/log.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    qb::startup::begin();
    qb::startup::mark("main");
    // Before anything reads the time: the data steps below already may.
    qb::installTestClock();
    // Each line names its layer; QT_MESSAGE_PATTERN, when set, still wins.
    qSetMessagePattern(QStringLiteral("%{if-category}%{category}: %{endif}%{message}"));
    // The support folder is named after the application, so the name comes before the data steps,
    // which run while the application connects to the display. runApp() awaits them.
    QApplication::setApplicationName(QStringLiteral("Quillbeam"));
    qb::DataPreparation::program().start();
    QApplication app(argc, argv);
    qb::startup::mark("application");
    QApplication::setApplicationVersion(QStringLiteral(QB_VERSION));
    // The window manager and the task switchers show it (_NET_WM_ICON); the desktop entry names it.
    QApplication::setWindowIcon(qb::applicationIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("quillbeam"));
    // Closing the window ends the program even while a dialog of ours is pending.
    QApplication::setQuitOnLastWindowClosed(true);
    qb::installPlatformBackends();
    qb::setHttpTransportFactory(qb::loadHttpTransportModule);
    // So that a summary can go to the user's notes even after a click gave our window the focus.
    qb::ForeignWindowTracker::instance().startWatching();
    qb::startup::mark("platform backends");

    qb::LaunchFileService::instance().captureLaunchPath(QApplication::arguments().mid(1));

    qb::CrashReporter& reporter = qb::CrashReporter::instance();
    reporter.start(qb::CrashReporterOptions::defaults());
    qb::startup::mark("crash reporter");

    std::unique_ptr<qb::QuillbeamApp> root;
    try {
        reporter.guardedStart([&root] { qb::runApp(root); });
    } catch (const std::exception& e) {
        // Reported already; without migrated data or a support folder there is nothing to show.
        // Said on standard error itself, whatever the logging rules, since no window will tell.
        std::fprintf(stderr, "Quillbeam could not start: %s\n", qb::logText(e).toLocal8Bit().constData());
        std::fflush(stderr);
        return 1;
    }
    const int status = QApplication::exec();
    // The warm-up started with the window's show; a window closed at once may leave it running.
    qb::finishPlatformWarmUp();
    return status;
}
