/*
 * Turns SIGTERM, SIGHUP and SIGINT into a quit of the Qt event loop. The handler writes a byte to
 * a socket pair, and a QSocketNotifier on the read end, running in the event loop, drains it and
 * calls quit.
 */
#include "platform/x11/x11_session_end.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qb {

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int /*signal*/)
{
    // Only what is safe in a signal handler: one byte to the event loop.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

} // namespace

void quitOnSessionEnd()
{
    // A second call, a missing application or a failed socketpair leaves the signals untouched.
    if (g_signalPipe[0] >= 0 || !QCoreApplication::instance() ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0) {
        return;
    }
    auto* notifier =
        new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte = 0;
        // The read end is non-blocking, so this stops once the socket is empty, and signals
        // arriving together lead to one quit.
        while (::read(g_signalPipe[0], &byte, 1) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        sigaction(signal, &action, nullptr);
    }
}

} // namespace qb
