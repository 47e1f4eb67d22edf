// Edit-mode click to the end of the window's widening, and the frame times while it widens, of the
// real program. Run on a private X display with a window manager (tests/e2e/window/run_under_xvfb.sh;
// the target side_panel_bench does that). The program starts on a fresh data folder with the
// screenshot test's panel file; each round is an XTest click on the view/edit switch, timed just
// before the press, and the window's ConfigureNotify events, stamped with the monotonic clock as
// they arrive, until it is 380 pixels wider; then a click back and a wait until it is narrow again.
// A frame is the time between two size changes of the window during the widening. The
// expectation: no frame longer than 20 ms (50 frames per second). Exit status 1 when it fails.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

Window findByName(Display* dpy, Window root, const char* name)
{
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // Our window is a child of the root or of the window manager's frame: two levels are enough.
    if (!XQueryTree(dpy, root, &root, &parent, &children, &count)) {
        return 0;
    }
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* title = nullptr;
        if (XFetchName(dpy, children[i], &title) && title) {
            if (std::strcmp(title, name) == 0) {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(dpy, children[i], &attributes) &&
                    attributes.map_state == IsViewable) {
                    found = children[i];
                }
            }
            XFree(title);
        }
        if (!found) {
            Window r = 0, p = 0;
            Window* grand = nullptr;
            unsigned n = 0;
            if (XQueryTree(dpy, children[i], &r, &p, &grand, &n)) {
                for (unsigned j = 0; j < n && !found; ++j) {
                    char* t = nullptr;
                    if (XFetchName(dpy, grand[j], &t) && t) {
                        if (std::strcmp(t, name) == 0) {
                            found = grand[j];
                        }
                        XFree(t);
                    }
                }
                if (grand) {
                    XFree(grand);
                }
            }
        }
    }
    if (children) {
        XFree(children);
    }
    return found;
}

int widthOf(Display* dpy, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(dpy, window, &attributes) ? attributes.width : 0;
}

void clickAt(Display* dpy, Window window, int x, int y)
{
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(dpy, -1, rootX, rootY, 0);
    XTestFakeButtonEvent(dpy, 1, True, 0);
    XTestFakeButtonEvent(dpy, 1, False, 0);
    XFlush(dpy);
}

// Waits for the window to reach the width; gives the stamps of its size changes on the way.
std::optional<std::vector<Clock::time_point>> waitForWidth(Display* dpy, Window window, int width,
                                                           Clock::duration limit)
{
    std::vector<Clock::time_point> stamps;
    const Clock::time_point end = Clock::now() + limit;
    int last = widthOf(dpy, window);
    while (Clock::now() < end) {
        while (XPending(dpy)) {
            XEvent event;
            XNextEvent(dpy, &event);
            if (event.type == ConfigureNotify && event.xconfigure.window == window &&
                event.xconfigure.width != last) {
                last = event.xconfigure.width;
                stamps.push_back(Clock::now());
                if (last == width) {
                    return stamps;
                }
            }
        }
        pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
        poll(&fd, 1, 2);
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: side_panel_bench QUILLBEAM PANELS_FILE [ROUNDS]\n");
        return 2;
    }
    const int rounds = args.size() > 3 ? args[3].toInt() : 20;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }

    QTemporaryDir data;
    QDir(data.path()).mkpath(QStringLiteral("Quillbeam"));
    QFile::copy(args[2], data.path() + QStringLiteral("/Quillbeam/panels.json"));
    QFile marker(data.path() + QStringLiteral("/Quillbeam/.migration_v1_complete"));
    if (marker.open(QIODevice::WriteOnly)) {
        marker.write("complete\n");
        marker.close();
    }
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(args[1], {});

    Window window = 0;
    for (int i = 0; i < 200 && !window; ++i) {
        window = findByName(dpy, DefaultRootWindow(dpy), "Quillbeam");
        if (!window) {
            poll(nullptr, 0, 100);
        }
    }
    if (!window) {
        std::fprintf(stderr, "no Quillbeam window\n");
        return 2;
    }
    XSelectInput(dpy, window, StructureNotifyMask);
    // Settled at its first size, centred under the pointer.
    for (int i = 0; i < 100 && widthOf(dpy, window) != 389; ++i) {
        poll(nullptr, 0, 100);
    }
    poll(nullptr, 0, 1000);
    const int narrow = widthOf(dpy, window);
    const int wide = narrow + 380;
    // The switch: the right end of the column's footer, centred in the window.
    XWindowAttributes attributes;
    XGetWindowAttributes(dpy, window, &attributes);
    const int switchX = (narrow - 376) / 2 + 348;
    const int switchY = attributes.height - 28;

    std::vector<double> durations;
    std::vector<double> frames;
    for (int round = 0; round < rounds; ++round) {
        while (XPending(dpy)) {
            XEvent skipped;
            XNextEvent(dpy, &skipped);
        }
        const Clock::time_point click = Clock::now();
        clickAt(dpy, window, switchX, switchY);
        const auto stamps = waitForWidth(dpy, window, wide, std::chrono::seconds(5));
        if (!stamps) {
            std::fprintf(stderr, "round %d: the window did not widen to %d\n", round + 1, wide);
            return 2;
        }
        durations.push_back(ms(stamps->back() - click));
        for (size_t i = 1; i < stamps->size(); ++i) {
            frames.push_back(ms((*stamps)[i] - (*stamps)[i - 1]));
        }
        poll(nullptr, 0, 300);
        clickAt(dpy, window, switchX, switchY);
        if (!waitForWidth(dpy, window, narrow, std::chrono::seconds(5))) {
            std::fprintf(stderr, "round %d: the window did not narrow again\n", round + 1);
            return 2;
        }
        poll(nullptr, 0, 300);
    }
    program.kill();
    program.waitForFinished();

    const double worst = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
    std::printf("click to the end of the widening: median %.1f ms, worst %.1f ms (%d rounds)\n",
                median(durations), *std::max_element(durations.begin(), durations.end()), rounds);
    std::printf("frames while widening: %zu, median %.1f ms, worst %.1f ms\n", frames.size(), median(frames),
                worst);
    const bool ok = worst <= 20.0;
    std::printf("%s: worst frame %s 20 ms (50 frames per second)\n", ok ? "ok" : "FAILED",
                ok ? "within" : "over");
    return ok ? 0 : 1;
}
