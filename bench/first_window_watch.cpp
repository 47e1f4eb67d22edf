// Tells the start-up benchmark when a program's first window became viewable, without polling:
// polling with xprop and xwininfo started a few processes every few milliseconds, which competed
// with the very start it timed.
//
// Protocol: prints "ready" once it watches the root window. The benchmark then starts the program
// and writes its process id as one line. The watcher prints the time of day, in microseconds since
// the epoch, at which the X server reported the top-level window holding that process's client
// window mapped, and the client window's id, and exits 0. Exits 1 when its input ends first, 2 without a
// display.
//
// With --settle MS it then grabs the client window's pixels again and again (every 3 ms, in this
// process: no tools started) and prints a second line, "settled" and the time of day of the last
// grab whose pixels differed from the one before, once they have stayed the same for MS
// milliseconds (or after 20 s): the moment the window came to rest, its last animation, image or
// late layout included.
//
// A window manager maps a client inside its frame and then the frame, a child of the root window;
// without one the client itself is the root's child. Either way the client is viewable from the
// moment that child of the root is mapped, and every such map is timed as it arrives, even before
// the process id is known.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

long long nowMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Windows vanish between a map and its check; their errors are expected.
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

std::optional<unsigned long> windowPid(Display* display, Window window, Atom pidAtom)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                          &count, &after, &data);
    std::optional<unsigned long> pid;
    if (status == Success && data && type == XA_CARDINAL && format == 32 && count == 1) {
        pid = *reinterpret_cast<unsigned long*>(data);
    }
    if (data) {
        XFree(data);
    }
    return pid;
}

// WINDOW or the window below it, to the depth a frame nests its client, that is a viewable window
// of PID, if there is one.
std::optional<Window> viewableClientOf(Display* display, Window top, unsigned long pid, Atom pidAtom)
{
    constexpr int kMaxDepth = 4;
    std::vector<std::pair<Window, int>> pending{{top, 0}};
    while (!pending.empty()) {
        const auto [window, depth] = pending.back();
        pending.pop_back();
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
            continue;
        }
        if (windowPid(display, window, pidAtom) == pid) {
            return window;
        }
        if (depth == kMaxDepth) {
            continue;
        }
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count; ++i) {
                pending.emplace_back(children[i], depth + 1);
            }
            if (children) {
                XFree(children);
            }
        }
    }
    return std::nullopt;
}

struct MappedTop
{
    Window window;
    long long atMicros;
    bool checked = false;
};

// How often a mapped top-level whose client was not viewable yet is looked at again, in case a
// window manager maps the frame before the client.
constexpr int kRecheckMs = 2;

// The window's pixels as the server holds them; empty when the window is gone.
std::vector<char> grab(Display* display, Window window)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
        return {};
    }
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) {
        return {};
    }
    const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(image->height);
    std::vector<char> pixels(image->data, image->data + bytes);
    XDestroyImage(image);
    return pixels;
}

// Prints when the window's pixels last changed, once they have rested for quietMs.
void waitUntilSettled(Display* display, Window window, int quietMs)
{
    constexpr long long kLimitMicros = 20'000'000;
    const long long start = nowMicros();
    std::vector<char> last = grab(display, window);
    long long changed = start;
    for (;;) {
        usleep(3000);
        std::vector<char> now = grab(display, window);
        const long long at = nowMicros();
        if (now.size() != last.size() || std::memcmp(now.data(), last.data(), now.size()) != 0) {
            changed = at;
            last = std::move(now);
        }
        if (at - changed >= quietMs * 1000LL || at - start > kLimitMicros) {
            break;
        }
    }
    std::printf("settled %lld\n", changed);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    int settleMs = 0;
    if (argc == 3 && std::strcmp(argv[1], "--settle") == 0) {
        settleMs = std::atoi(argv[2]);
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_window_watch: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(display);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);

    std::vector<MappedTop> mapped;
    std::optional<unsigned long> pid;
    std::string input;
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect) {
                mapped.push_back({event.xmap.window, nowMicros(), false});
            }
        }
        if (pid) {
            for (MappedTop& top : mapped) {
                if (const std::optional<Window> client =
                        viewableClientOf(display, top.window, *pid, pidAtom)) {
                    // Seen only on a later look: the time of that look, not of the map.
                    std::printf("%lld 0x%lx\n", top.checked ? nowMicros() : top.atMicros, *client);
                    std::fflush(stdout);
                    if (settleMs > 0) {
                        waitUntilSettled(display, *client, settleMs);
                    }
                    return 0;
                }
                top.checked = true;
            }
        }
        fds[0].revents = 0;
        fds[1].revents = 0;
        if (poll(fds, pid ? 1 : 2, pid && !mapped.empty() ? kRecheckMs : -1) < 0) {
            continue;
        }
        if (!pid && (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
            char buffer[64];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                return 1;
            }
            input.append(buffer, static_cast<size_t>(n));
            if (const size_t end = input.find('\n'); end != std::string::npos) {
                char* last = nullptr;
                const unsigned long value = std::strtoul(input.c_str(), &last, 10);
                if (last == input.c_str() || value == 0) {
                    std::fprintf(stderr, "first_window_watch: not a process id: %s\n", input.c_str());
                    return 1;
                }
                pid = value;
            }
        }
    }
}
