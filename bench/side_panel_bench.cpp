// Edit-mode click to the first size change and to the end of the window's widening, and the frame
// times while it widens, of the real program. Run on a private X display with a window manager
// (tests/e2e/window/run_under_xvfb.sh; the target side_panel_bench does that). The program starts
// on a fresh data folder with the given panel file (or, with --buttons N, one panel of N buttons
// written by the bench); each round waits until the program says its inspector is built ahead
// (a line on its standard error, asked for with QT_LOGGING_RULES), then is an XTest click on the
// view/edit switch, timed just before the press, and the window's ConfigureNotify events,
// stamped with the monotonic clock as they arrive, until it is 380 pixels wider; then a click back
// and a wait until it is narrow again. A frame is the time between two size changes of the window
// during the widening.
//
// With --peer BARE_WINDOW the same rounds run against bench/bare_window.cpp started with --grow:
// a plain Qt window that, clicked, grows by 380 pixels over the same 160 ms, one resize per frame
// of Qt's animation timer. Its figures are the floor of this machine and display in the same run,
// and the ratios of Quillbeam's over them are printed.
//
// The click back is timed the same way, to the first size change of the narrowing and its end, with
// the frames while the window narrows.
//
// The expectation, for opening and closing alike: the first size change within 20 ms of the click
// and no frame longer than 20 ms (50 frames per second). Exit status 1 when either fails.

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
#include <functional>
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

// Windows come and go between two requests (the peer's, once it is ended); their errors are
// expected, and the default handler would end the bench.
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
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

namespace {

struct Rounds
{
    std::vector<double> firsts;
    std::vector<double> durations;
    std::vector<double> frames;
    // The same of the click back: to the first size change of the narrowing, its end, its frames.
    std::vector<double> closeFirsts;
    std::vector<double> closeDurations;
    std::vector<double> closeFrames;
};

// The click's figures from the stamps of the size changes that followed it.
void record(Clock::time_point click, const std::vector<Clock::time_point>& stamps,
            std::vector<double>& firsts, std::vector<double>& durations, std::vector<double>& frames)
{
    firsts.push_back(ms(stamps.front() - click));
    durations.push_back(ms(stamps.back() - click));
    for (size_t i = 1; i < stamps.size(); ++i) {
        frames.push_back(ms(stamps[i] - stamps[i - 1]));
    }
}

// Clicks at (x, y) of the window and waits for it to reach `wide`, then clicks again and waits for
// it to be `narrow` again, `rounds` times. Each round waits first for `ready(round)`, when given.
std::optional<Rounds> runRounds(Display* dpy, Window window, int x, int y, int narrow, int wide, int rounds,
                                const std::function<bool(int)>& ready = {})
{
    Rounds result;
    for (int round = 0; round < rounds; ++round) {
        if (ready && !ready(round)) {
            std::fprintf(stderr, "round %d: the program did not say it was ready\n", round + 1);
            return std::nullopt;
        }
        while (XPending(dpy)) {
            XEvent skipped;
            XNextEvent(dpy, &skipped);
        }
        const Clock::time_point click = Clock::now();
        clickAt(dpy, window, x, y);
        const auto stamps = waitForWidth(dpy, window, wide, std::chrono::seconds(5));
        if (!stamps) {
            std::fprintf(stderr, "round %d: the window did not widen to %d\n", round + 1, wide);
            return std::nullopt;
        }
        record(click, *stamps, result.firsts, result.durations, result.frames);
        poll(nullptr, 0, 300);
        while (XPending(dpy)) {
            XEvent skipped;
            XNextEvent(dpy, &skipped);
        }
        const Clock::time_point back = Clock::now();
        clickAt(dpy, window, x, y);
        const auto closing = waitForWidth(dpy, window, narrow, std::chrono::seconds(5));
        if (!closing) {
            std::fprintf(stderr, "round %d: the window did not narrow again\n", round + 1);
            return std::nullopt;
        }
        record(back, *closing, result.closeFirsts, result.closeDurations, result.closeFrames);
        poll(nullptr, 0, 300);
    }
    return result;
}

double worst(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

Window waitForWindow(Display* dpy, const char* name)
{
    Window window = 0;
    for (int i = 0; i < 200 && !window; ++i) {
        window = findByName(dpy, DefaultRootWindow(dpy), name);
        if (!window) {
            poll(nullptr, 0, 100);
        }
    }
    if (window) {
        XSelectInput(dpy, window, StructureNotifyMask);
        // Settled at its first size, centred under the pointer.
        for (int i = 0; i < 100 && widthOf(dpy, window) != 389; ++i) {
            poll(nullptr, 0, 100);
        }
        poll(nullptr, 0, 1000);
    }
    return window;
}

// Reads the program's standard error until a line holding `marker` has come `count` times in all,
// passing every other line on to ours. Quillbeam says so once its inspector is built ahead of an opening:
// a click before that times the start or the build instead of the widening (on a loaded machine
// the first click could even come before the main screen, and nothing widened).
class MarkedLines
{
public:
    MarkedLines(QProcess& process, QByteArray marker) : m_process(process), m_marker(std::move(marker)) {}

    bool waitFor(int count, Clock::duration limit)
    {
        const Clock::time_point end = Clock::now() + limit;
        while (m_seen < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (left.count() <= 0 || m_process.state() == QProcess::NotRunning) {
                return false;
            }
            m_process.waitForReadyRead(static_cast<int>(std::min<qint64>(left.count(), 100)));
            m_buffer += m_process.readAllStandardError();
            for (qsizetype newline = m_buffer.indexOf('\n'); newline >= 0; newline = m_buffer.indexOf('\n')) {
                const QByteArray line = m_buffer.left(newline + 1);
                m_buffer.remove(0, newline + 1);
                if (line.contains(m_marker)) {
                    ++m_seen;
                } else {
                    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
                }
            }
        }
        return true;
    }

private:
    QProcess& m_process;
    QByteArray m_marker;
    QByteArray m_buffer;
    int m_seen = 0;
};

// One panel of `count` buttons, 60 x 30 on a 10-pixel grid, as a panel file.
bool writeButtonsFile(const QString& path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QByteArray json = "[{\"id\": \"00000000-0000-4000-8000-000000000001\", \"title\": \"Many\", "
                      "\"accentHex\": \"#3b82f6\", \"buttons\": [";
    for (int i = 0; i < count; ++i) {
        json += QStringLiteral("%1{\"id\": \"00000000-0000-4000-8000-%2\", \"label\": \"B%3\", "
                               "\"output\": \"b%3\", \"imagePath\": null, \"x\": %4.0, \"y\": %5.0, "
                               "\"width\": 60.0, \"height\": 30.0, \"colorHex\": \"#e2e8f0\", "
                               "\"textColorHex\": \"#1e293b\", \"fontSize\": null, \"cornerRadius\": null}")
                    .arg(i ? QStringLiteral(", ") : QString())
                    .arg(i + 2, 12, 10, QLatin1Char('0'))
                    .arg(i)
                    .arg(10 + (i % 5) * 70)
                    .arg(10 + (i / 5) * 40)
                    .toUtf8();
    }
    json += "]}]\n";
    return file.write(json) == json.size();
}

// The bare window growing the same way, clicked in its middle.
std::optional<Rounds> runPeer(Display* dpy, const QString& peer, int rounds)
{
    QProcess bare;
    bare.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bare.start(peer, {QStringLiteral("--grow")});
    const Window window = waitForWindow(dpy, "Bare Qt window");
    if (!window) {
        std::fprintf(stderr, "no window of the peer\n");
        return std::nullopt;
    }
    const int narrow = widthOf(dpy, window);
    std::optional<Rounds> result = runRounds(dpy, window, narrow / 2, 100, narrow, narrow + 380, rounds);
    bare.kill();
    bare.waitForFinished();
    return result;
}

// One change of the window's width: the click to its first size change, to its end, and the frames
// between, as "widening" or "narrowing".
void printChange(const char* who, const char* click, const char* change, const std::vector<double>& firsts,
                 const std::vector<double>& durations, const std::vector<double>& frames, int rounds)
{
    std::printf("%s: %s to the first size change: median %.1f ms, worst %.1f ms (%d rounds:", who, click,
                median(firsts), worst(firsts), rounds);
    for (const double first : firsts) {
        std::printf(" %.0f", first);
    }
    std::printf(")\n");
    std::printf("%s: %s to the end of the %s: median %.1f ms, worst %.1f ms\n", who, click, change,
                median(durations), worst(durations));
    std::printf("%s: frames while %s: %zu, median %.1f ms, worst %.1f ms\n", who, change, frames.size(),
                median(frames), worst(frames));
}

void print(const char* who, const Rounds& r, int rounds)
{
    printChange(who, "click", "widening", r.firsts, r.durations, r.frames, rounds);
    printChange(who, "click back", "narrowing", r.closeFirsts, r.closeDurations, r.closeFrames, rounds);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    QString peer;
    int buttons = 0;
    for (qsizetype i = 0; i + 1 < args.size();) {
        if (args[i] == QLatin1String("--peer")) {
            peer = args[i + 1];
            args.remove(i, 2);
        } else if (args[i] == QLatin1String("--buttons")) {
            buttons = args[i + 1].toInt();
            args.remove(i, 2);
        } else {
            ++i;
        }
    }
    if (args.size() < 2) {
        std::fprintf(stderr,
                     "usage: side_panel_bench [--peer BARE_WINDOW] [--buttons N] QUILLBEAM PANELS_FILE "
                     "[ROUNDS]\n");
        return 2;
    }
    const int rounds = args.size() > 2 ? args[2].toInt() : 20;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);

    QTemporaryDir data;
    QDir(data.path()).mkpath(QStringLiteral("Quillbeam"));
    const QString panels = data.path() + QStringLiteral("/Quillbeam/panels.json");
    if (buttons > 0 ? !writeButtonsFile(panels, buttons) : !QFile::copy(args[1], panels)) {
        std::fprintf(stderr, "cannot write the panel file\n");
        return 2;
    }
    QFile marker(data.path() + QStringLiteral("/Quillbeam/.migration_v1_complete"));
    if (marker.open(QIODevice::WriteOnly)) {
        marker.write("complete\n");
        marker.close();
    }

    std::optional<Rounds> floor;
    if (!peer.isEmpty()) {
        floor = runPeer(dpy, peer, rounds);
        if (!floor) {
            return 2;
        }
    }

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("quillbeam.ui.info=true"));
    program.setProcessEnvironment(environment);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setReadChannel(QProcess::StandardError);
    program.start(args[0], {});
    const Window window = waitForWindow(dpy, "Quillbeam");
    if (!window) {
        std::fprintf(stderr, "no Quillbeam window\n");
        return 2;
    }
    const int narrow = widthOf(dpy, window);
    // The switch: the right end of the column's footer, centred in the window.
    XWindowAttributes attributes;
    XGetWindowAttributes(dpy, window, &attributes);
    const int switchX = (narrow - 376) / 2 + 348;
    const int switchY = attributes.height - 28;
    // Once after the start and once after each closing.
    MarkedLines lines(program, "The inspector is ready ahead of its opening");
    const std::optional<Rounds> measured =
        runRounds(dpy, window, switchX, switchY, narrow, narrow + 380, rounds,
                  [&](int round) { return lines.waitFor(round + 1, std::chrono::seconds(30)); });
    program.kill();
    program.waitForFinished();
    if (!measured) {
        return 2;
    }

    print("quillbeam", *measured, rounds);
    if (floor) {
        print("bare Qt window", *floor, rounds);
        auto ratio = [](double a, double b) {
            return b > 0 ? a / b : 0.0;
        };
        std::printf("quillbeam / bare window: first size change %.2f x, worst frame %.2f x, whole widening "
                    "%.2f x\n",
                    ratio(median(measured->firsts), median(floor->firsts)),
                    ratio(worst(measured->frames), worst(floor->frames)),
                    ratio(median(measured->durations), median(floor->durations)));
        // The window manager often narrows the bare window in a single step: no frame to compare.
        std::printf("quillbeam / bare window, closing: first size change %.2f x, whole narrowing %.2f x\n",
                    ratio(median(measured->closeFirsts), median(floor->closeFirsts)),
                    ratio(median(measured->closeDurations), median(floor->closeDurations)));
    }
    const auto verdict = [](const char* what, double first, double frame) {
        const bool ok = first <= 20.0 && frame <= 20.0;
        std::printf("%s: %s: first size change %s 20 ms after the click, worst frame %s 20 ms\n",
                    ok ? "ok" : "FAILED", what, first <= 20.0 ? "within" : "over",
                    frame <= 20.0 ? "within" : "over");
        return ok;
    };
    const bool opens = verdict("opening", median(measured->firsts), worst(measured->frames));
    const bool closes = verdict("closing", median(measured->closeFirsts), worst(measured->closeFrames));
    return opens && closes ? 0 : 1;
}
