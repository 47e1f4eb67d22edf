// Waits until an X client has handled every event sent to it before this call: the end-to-end
// scripts' stand-in for a fixed pause after a click or a key, when what the program does with it
// cannot be seen from outside.
//   qb_event_barrier WINDOW
// WINDOW is the client's window id (decimal or 0x hex). The tool sends the window a _NET_WM_PING,
// which the client answers on the root window from its event loop, and then a second one once the
// first is answered. A toolkit may answer a ping while the input read in the same turn still
// waits in its own queue; the second ping is read in a later turn, after that input was
// delivered. Exit status 0 once both are answered, 1 when the client does not answer within 20 s,
// 2 on a usage or X error.

#include "../../support/time_scale.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool g_xError = false;
int recordError(Display*, XErrorEvent*)
{
    g_xError = true;
    return 0;
}

// Sends one ping and waits for its answer; false on a timeout or an X error.
bool ping(Display* display, Window window, Atom protocols, Atom pingAtom, long serial,
          std::chrono::steady_clock::time_point until)
{
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(pingAtom);
    event.xclient.data.l[1] = serial; // stands in for the timestamp: it tells the answers apart
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    if (g_xError) {
        return false;
    }
    while (std::chrono::steady_clock::now() < until) {
        while (XPending(display) > 0) {
            XEvent answer;
            XNextEvent(display, &answer);
            if (answer.type == ClientMessage && answer.xclient.message_type == protocols &&
                static_cast<Atom>(answer.xclient.data.l[0]) == pingAtom &&
                answer.xclient.data.l[1] == serial) {
                return true;
            }
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, 50);
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: qb_event_barrier WINDOW\n", stderr);
        return 2;
    }
    char* end = nullptr;
    const Window window = std::strtoul(argv[1], &end, 0);
    if (window == 0 || end == argv[1] || *end != '\0') {
        std::fprintf(stderr, "not a window id: %s\n", argv[1]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("cannot open the X display\n", stderr);
        return 2;
    }
    XSetErrorHandler(recordError);
    // The answer goes to the root window for whoever selects its structure events.
    XSelectInput(display, DefaultRootWindow(display), StructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom pingAtom = XInternAtom(display, "_NET_WM_PING", False);
    using namespace std::chrono_literals;
    const auto until = std::chrono::steady_clock::now() + qb::test::scaled(20s);
    int status = 0;
    for (long serial = 1; serial <= 2 && status == 0; ++serial) {
        if (!ping(display, window, protocols, pingAtom, serial, until)) {
            std::fprintf(stderr, "%s: window %s did not answer\n", g_xError ? "X error" : "timeout", argv[1]);
            status = g_xError ? 2 : 1;
        }
    }
    XCloseDisplay(display);
    return status;
}
