/*
 * Starts a private Xvfb server, learns the display number it chose through a pipe, optionally
 * starts openbox on that display and waits until it shows itself on the root window, and later
 * ends both children. Each child is forked by spawn with its standard streams on /dev/null and is
 * ended by terminate, which moves from SIGTERM to SIGKILL. start must succeed before
 * useForThisProcess or the display name mean anything. stop can be called again, since terminate
 * leaves each pid at -1 and then skips it.
 */
#include "x_session.h"

#include "../support/time_scale.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qb::test {

namespace {

using namespace std::chrono_literals;

// Returns the child's pid to the parent, or -1 when fork fails; the child never returns from here.
pid_t spawn(const std::vector<std::string>& args, int keepFd, const std::string& display)
{
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    // The server must not outlive a crashed test.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    if (!getenv("QB_E2E_VERBOSE")) {
        dup2(devNull, STDERR_FILENO);
    }
    // The child keeps no inherited pipe ends or sockets; keepFd is the end Xvfb reports on, and -1
    // closes them all.
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != keepFd) {
            close(fd);
        }
    }
    // An empty name leaves DISPLAY as inherited, which the server itself does not need.
    if (!display.empty()) {
        setenv("DISPLAY", display.c_str(), 1);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails; 127 is the status shells give for a command not found.
    _exit(127);
}

// Allows 200 checks 10 ms apart, about 2 s, for a clean exit before SIGKILL and a blocking reap.
void terminate(pid_t& pid)
{
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(10ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// A WM check property holding exactly one window is taken as the window manager being up.
bool windowManagerRunning(Display* display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool running = false;
    if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        data) {
        running = count == 1;
        XFree(data);
    }
    return running;
}

} // namespace

bool XSession::start(std::string& error, bool withWindowManager,
                     const std::vector<std::string>& extraServerArgs)
{
    int fds[2];
    if (pipe(fds) != 0) {
        error = "pipe failed";
        return false;
    }
    std::vector<std::string> args{"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                  "-screen",   "0",          "1280x800x24",
                                  "-nolisten", "tcp",        "-noreset"};
    args.insert(args.end(), extraServerArgs.begin(), extraServerArgs.end());
    m_server = spawn(args, fds[1], {});
    // With the parent's write end closed, read returns 0 once Xvfb exits without writing, which
    // ends the loop below.
    close(fds[1]);

    // Xvfb writes the display number it chose once it accepts connections.
    std::string number;
    // Reads in 32-byte pieces until a newline, end of file, or 15 s times the tests' time scale,
    // polling every 100 ms.
    const auto until = std::chrono::steady_clock::now() + qb::test::scaled(15s);
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buffer[32];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            number.append(buffer, static_cast<size_t>(n));
            if (number.find('\n') != std::string::npos) {
                break;
            }
        }
    }
    close(fds[0]);
    // Strips the line ending, so "99\n" becomes the display ":99".
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) {
        number.pop_back();
    }
    if (number.empty()) {
        error = "Xvfb did not start";
        // Ends the Xvfb that was spawned even though it never reported.
        stop();
        return false;
    }
    m_display = ":" + number;

    if (withWindowManager) {
        m_windowManager = spawn({"openbox", "--sm-disable"}, -1, m_display);
        Display* display = XOpenDisplay(m_display.c_str());
        if (!display) {
            error = "cannot open " + m_display;
            stop();
            return false;
        }
        bool running = false;
        // Checks every 10 ms, up to 500 times the time scale, about 5 s at scale 1.
        for (int i = 0; i < 500 * qb::test::timeScale() && !running; ++i) {
            running = windowManagerRunning(display);
            if (!running) {
                std::this_thread::sleep_for(10ms);
            }
        }
        XCloseDisplay(display);
        if (!running) {
            error = "openbox did not start on " + m_display;
            stop();
            return false;
        }
    }
    return true;
}

void XSession::stop()
{
    terminate(m_windowManager);
    terminate(m_server);
}

// Changes only the environment, so only connections opened after this call use the session.
void XSession::useForThisProcess() const
{
    setenv("DISPLAY", m_display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("XDG_SESSION_TYPE", "x11", 1);
    setenv("QT_IM_MODULE", "none", 1);
    unsetenv("WAYLAND_DISPLAY");
}

} // namespace qb::test
