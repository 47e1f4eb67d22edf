// Click-to-first-character latency of the real program at each injection speed. Run on a private
// X display with a window manager (tests/e2e/window/run_under_xvfb.sh; the target
// click_latency_bench does that). For every speed the program is started with fresh data folders,
// a preferences file holding the speed and a panel file with one button whose output is a
// 200-character note (ASCII with °, é, ü and €). A notes window of our own, a plain Xlib client
// on its own connection and thread, holds the keyboard focus and stamps every event with the
// monotonic clock as it arrives. Each click is an XTest press and release on the button; the
// click time is taken just before the press is sent (the program acts on the release, which
// follows at once).
//
// What is measured, per click:
//   - typed speeds: the first character is the first non-modifier KeyPress at the notes window,
//     the whole text the KeyPress of its 200th character; the keysyms must match the text's;
//   - pasted speeds: the notes window answers Ctrl+V as an editor does, by asking the clipboard
//     owner for UTF8_STRING. The text arrives in one piece, so the first character and the whole
//     text are the same moment: when the answer has been read from the window property. The
//     text must match exactly. Before every click the notes window takes the clipboard with text
//     of its own, as if the user had just copied something there, so each paste also pays for
//     saving and giving back another program's clipboard.
// Between clicks the bench waits until the notes window has seen no event for 700 ms, so the
// program's job has ended and spare keycodes have been given back.
//
// A whole run takes about 5 minutes, 3½ of them the typewriter speed's 20 clicks of 10 s.
// Results and what they show: bench/README.md.

#include "platform/injection_speed.h"
#include "utils/json.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>

// Xlib after Qt: its macros (None, Bool, ...) would break Qt's headers.
#include "platform/x11/x11_keymap.h"
#include "x_activation.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;
using TimePoint = SteadyClock::time_point;
using namespace std::chrono_literals;

// The button's output in every run. main requires noteText's result to have exactly kCharacters
// characters; typed speeds compare its keysyms and pasted speeds its UTF-8 bytes. The four
// non-ASCII characters are what --ascii swaps out.
const char* const kNote = "Follow-up visit: patient reports less pain in the left knee, walks 2 km daily. "
                          "Temp 37.2 \u00b0C, BP 128/82, pulse 72. Caf\u00e9-au-lait spot unchanged; "
                          "M\u00fcller test negative. Plan: physio (20 \u20ac), review in 6 wk";
// What the notes window claims the clipboard with in reset and serves from answer for UTF8_STRING,
// text/plain;charset=utf-8 and STRING requests.
const char* const kEarlierClipboard = "text the user copied earlier";
// Used both to check the note's length and to size the wait bound in measure: with a delay of 10
// ms per character the bound is 10 * 200 * 2 + 5000 = 9000 ms.
constexpr int kCharacters = 200;
// Passed to waitForQuiet after each click. Quiet is measured from Record::lastEvent, so only
// events that change the record count.
constexpr auto kQuietAfterClick = 700ms;
// Only the instant and fast speeds are judged. Their median first-character time must be at most
// this, with no failed click, or main exits with status 1.
constexpr double kExpectedFirstMs = 30.0;

// Signed: the result is negative when TO comes before FROM.
double msBetween(TimePoint from, TimePoint to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// What the notes window saw since the last reset.
struct Record
{
    // Each non-modifier KeyPress other than Ctrl+V, in arrival order, with its keysym after
    // XLookupString and its stamp.
    std::vector<std::pair<KeySym, TimePoint>> keys;
    // Stamp of the Ctrl+V press; a second Ctrl+V overwrites it.
    std::optional<TimePoint> pasteKey;
    // Set only when readPaste got an 8-bit, non-INCR property; pasted then holds its bytes, which
    // are empty if the property had no data.
    std::optional<TimePoint> pasteArrived;
    QByteArray pasted;
    // Set when the owner answers with property None or the property cannot be read as text; either
    // one ends a paste click's wait.
    bool pasteRefused = false;
    // reset sets it to now; changed moves it to each recorded event's stamp. MappingNotify,
    // modifier presses and SelectionRequest leave it alone.
    TimePoint lastEvent{};
};

// The focused client: a plain X window that records key presses and performs pastes itself.
class NotesWindow
{
public:
    NotesWindow() = default;
    // Not copyable: the thread captures this, and the destructor closes the display and the pipe.
    NotesWindow(const NotesWindow&) = delete;
    NotesWindow& operator=(const NotesWindow&) = delete;
    // The thread is stopped first (flag, wake from poll, join) because it uses the display; only
    // then is the connection closed. Pipe ends still at -1 are skipped.
    ~NotesWindow()
    {
        if (m_thread.joinable()) {
            m_stop = true;
            wake();
            m_thread.join();
        }
        if (m_display) {
            XCloseDisplay(m_display);
        }
        for (int fd : m_wakePipe) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }

    // Uses a connection of its own, apart from main's, so this thread can read events without
    // sharing Xlib state with Desk. If the display opens but the pipe fails, the destructor still
    // closes the display.
    bool open(std::string& error)
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display || pipe(m_wakePipe) != 0) {
            error = "cannot open the display for the notes window";
            return false;
        }
        Display* d = m_display;
        m_clipboard = XInternAtom(d, "CLIPBOARD", False);
        m_utf8 = XInternAtom(d, "UTF8_STRING", False);
        m_targets = XInternAtom(d, "TARGETS", False);
        m_textPlainUtf8 = XInternAtom(d, "text/plain;charset=utf-8", False);
        m_incr = XInternAtom(d, "INCR", False);
        // The property on our own window into which the clipboard owner is asked to write the
        // pasted text.
        m_pasteProperty = XInternAtom(d, "QB_NOTES_PASTE", False);

        const int screen = DefaultScreen(d);
        m_window = XCreateSimpleWindow(d, RootWindow(d, screen), 820, 80, 420, 300, 0, BlackPixel(d, screen),
                                       WhitePixel(d, screen));
        XStoreName(d, m_window, "notes");
        XSizeHints size{};
        // The size and place are marked as user-given, so the window manager keeps them instead of
        // placing the window itself.
        size.flags = USPosition | USSize;
        size.x = 820;
        size.y = 80;
        size.width = 420;
        size.height = 300;
        XSetWMNormalHints(d, m_window, &size);
        XWMHints hints{};
        hints.flags = InputHint | StateHint;
        // Input true lets the window manager give this window the keyboard focus, which
        // Desk::activate waits for.
        hints.input = True;
        hints.initial_state = NormalState;
        XSetWMHints(d, m_window, &hints);
        // SelectionNotify, SelectionRequest and MappingNotify reach a client without being
        // selected, so these masks are enough for everything handle deals with.
        XSelectInput(d, m_window, KeyPressMask | FocusChangeMask | PropertyChangeMask);
        XMapWindow(d, m_window);
        XSync(d, False);
        // The thread starts last. From here on only it uses m_display; other threads reach the
        // connection through runOnThread.
        m_thread = std::thread([this] { run(); });
        return true;
    }

    Window window() const { return m_window; }

    // Clears the record and takes the clipboard with text of our own; returns once done.
    void reset()
    {
        // Runs on the notes thread because that thread owns the connection. The record is cleared
        // after the clipboard is taken, and lastEvent is set to now, so the quiet wait after the
        // click counts from this moment.
        runOnThread([this] {
            XSetSelectionOwner(m_display, m_clipboard, m_window, CurrentTime);
            m_ownsClipboard = XGetSelectionOwner(m_display, m_clipboard) == m_window;
            std::lock_guard lock(m_mutex);
            m_record = Record{};
            m_record.lastEvent = SteadyClock::now();
        });
    }

    // Reflects only the most recent reset; measure checks it once, after all clicks.
    bool ownsClipboardAfterReset() const { return m_ownsClipboard; }

    Record record() const
    {
        // A copy taken under the lock, so the caller reads a snapshot while the thread keeps
        // recording.
        std::lock_guard lock(m_mutex);
        return m_record;
    }

    // Waits until the condition holds for the record or the bound passes; true when it held.
    bool waitFor(const std::function<bool(const Record&)>& condition, std::chrono::milliseconds bound) const
    {
        std::unique_lock lock(m_mutex);
        // The condition runs with m_mutex held, on each notify and each spurious wake, so it must
        // not call record() or anything else that locks. At the bound, its last value is returned.
        return m_changed.wait_for(lock, bound, [&] { return condition(m_record); });
    }

    // Waits until no event has come for the quiet period.
    void waitForQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds bound) const
    {
        // The deadline is recomputed on each wake because every new event pushes lastEvent later.
        // For example, with a last event at t and 700 ms of quiet, it returns at t+700 ms unless
        // another event comes. At the bound it gives up without saying so.
        const TimePoint until = SteadyClock::now() + bound;
        std::unique_lock lock(m_mutex);
        while (SteadyClock::now() < until) {
            const TimePoint calm = m_record.lastEvent + quiet;
            if (SteadyClock::now() >= calm) {
                return;
            }
            m_changed.wait_until(lock, std::min(calm, until));
        }
    }

private:
    // Blocks until the thread has run JOB. The queued lambda captures these locals by reference,
    // and they outlive it because this function does not return before done is set. It must not be
    // called from the notes thread itself, which would then wait on itself.
    void runOnThread(std::function<void()> job)
    {
        // The done flag has its own mutex: the caller waits without holding m_mutex, which the job
        // and the thread take.
        std::mutex doneMutex;
        std::condition_variable doneChanged;
        bool done = false;
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back([&] {
                job();
                std::lock_guard doneLock(doneMutex);
                done = true;
                doneChanged.notify_all();
            });
        }
        wake();
        std::unique_lock lock(doneMutex);
        doneChanged.wait(lock, [&] { return done; });
    }

    void wake()
    {
        const char byte = 1;
        // One byte per wake; several wakes leave several bytes, which run drains in one read of up
        // to 64.
        [[maybe_unused]] const ssize_t n = write(m_wakePipe[1], &byte, 1);
    }

    // Order per turn: stamp and handle queued events, run the jobs queued by other threads, flush
    // their requests, and loop straight back when either did anything. Only when both are empty
    // does it poll the X socket and the wake pipe, with a 100 ms timeout that bounds how long
    // m_stop can go unseen.
    void run()
    {
        pollfd fds[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        while (!m_stop) {
            // XPending reads what the socket holds; each event is stamped as it is taken.
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                handle(event, SteadyClock::now());
            }
            std::deque<std::function<void()>> jobs;
            {
                std::lock_guard lock(m_mutex);
                jobs.swap(m_jobs);
            }
            for (auto& job : jobs) {
                job();
            }
            XFlush(m_display);
            // poll sees only bytes still on the socket. Events Xlib already holds in its queue
            // would not wake it, so they must be drained before polling.
            if (!jobs.empty() || XPending(m_display) > 0) {
                continue;
            }
            if (poll(fds, 2, 100) > 0 && (fds[1].revents & POLLIN)) {
                char buffer[64];
                // Emptying the pipe keeps the next poll from returning at once.
                [[maybe_unused]] const ssize_t n = read(m_wakePipe[0], buffer, sizeof buffer);
            }
        }
    }

    // The change and the lastEvent stamp are applied under one lock, so a waiter never sees one
    // without the other. Waiters are notified after the lock is released.
    void changed(const std::function<void(Record&)>& change, TimePoint at)
    {
        {
            std::lock_guard lock(m_mutex);
            change(m_record);
            m_record.lastEvent = at;
        }
        m_changed.notify_all();
    }

    void handle(XEvent& event, TimePoint at)
    {
        switch (event.type) {
        case MappingNotify:
            // The typer puts characters missing from the layout on spare keycodes.
            XRefreshKeyboardMapping(&event.xmapping);
            break;
        case KeyPress: {
            char text[32];
            KeySym keysym = NoSymbol;
            XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
            if (IsModifierKey(keysym)) {
                break;
            }
            // Ctrl+V asks the CLIPBOARD owner to write UTF8_STRING into our property, with the
            // key's server time. The press itself is stamped as pasteKey and not as a key. Other
            // Ctrl combinations are recorded as keys.
            if ((event.xkey.state & ControlMask) && (keysym == XK_v || keysym == XK_V)) {
                XConvertSelection(m_display, m_clipboard, m_utf8, m_pasteProperty, m_window, event.xkey.time);
                XFlush(m_display);
                changed([at](Record& r) { r.pasteKey = at; }, at);
                break;
            }
            changed([keysym, at](Record& r) { r.keys.emplace_back(keysym, at); }, at);
            break;
        }
        case SelectionNotify:
            // None means the owner refused the conversion, or no one owned the clipboard.
            if (event.xselection.property == None) {
                changed([](Record& r) { r.pasteRefused = true; }, at);
                break;
            }
            readPaste();
            break;
        case SelectionRequest:
            // Comes while we own the clipboard, when the program under test saves it before
            // pasting.
            answer(event.xselectionrequest);
            break;
        default:
            break;
        }
    }

    void readPaste()
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        QByteArray bytes;
        // Reads up to 1 << 20 32-bit units (4 MiB) and deletes the property as it reads; the owner
        // sees the deletion as the end of the transfer.
        bool ok = XGetWindowProperty(m_display, m_window, m_pasteProperty, 0, 1 << 20, True, AnyPropertyType,
                                     &type, &format, &count, &after, &data) == Success;
        // A 200-character text never needs the incremental transfer.
        ok = ok && type != m_incr && format == 8;
        if (ok && data) {
            bytes = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
        }
        if (data) {
            XFree(data);
        }
        // Stamped after the property has been read, so the paste time includes the transfer of the
        // text.
        const TimePoint at = SteadyClock::now();
        changed(
            [&](Record& r) {
                if (ok) {
                    r.pasteArrived = at;
                    r.pasted = bytes;
                } else {
                    r.pasteRefused = true;
                }
            },
            at);
    }

    // Serves our clipboard text, as the user's notes program would.
    void answer(const XSelectionRequestEvent& request)
    {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = request.display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        // A request without a property comes from an old-style client; the target atom then serves
        // as the property, as ICCCM prescribes.
        reply.property = request.property == None ? request.target : request.property;
        if (request.target == m_targets) {
            // TARGETS gets the four atoms it can serve, as a 32-bit ATOM list. The text targets
            // get kEarlierClipboard as 8-bit data of the requested type. Any other target is
            // refused with property None.
            const Atom offered[] = {m_targets, m_utf8, m_textPlainUtf8, XA_STRING};
            XChangeProperty(m_display, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), std::size(offered));
        } else if (request.target == m_utf8 || request.target == m_textPlainUtf8 ||
                   request.target == XA_STRING) {
            XChangeProperty(m_display, request.requestor, reply.property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(kEarlierClipboard),
                            static_cast<int>(std::strlen(kEarlierClipboard)));
        } else {
            reply.property = None;
        }
        XSendEvent(m_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(m_display);
    }

    Display* m_display = nullptr;
    Window m_window = 0;
    Atom m_clipboard = 0;
    Atom m_utf8 = 0;
    Atom m_targets = 0;
    Atom m_textPlainUtf8 = 0;
    Atom m_incr = 0;
    Atom m_pasteProperty = 0;
    int m_wakePipe[2] = {-1, -1};
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_ownsClipboard = false;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    Record m_record;
    std::deque<std::function<void()>> m_jobs;
    std::thread m_thread;
};

// The bench's own look at the server: windows, focus and the XTest pointer.
class Desk
{
public:
    // Uses main's connection, not the notes window's, and runs on the main thread.
    explicit Desk(Display* display) : m_display(display) {}

    std::vector<Window> clients() const
    {
        std::vector<Window> out;
        // The window manager's client list; it is empty when no EWMH window manager sets the
        // property.
        for (unsigned long value : cardinals(DefaultRootWindow(m_display), "_NET_CLIENT_LIST", XA_WINDOW)) {
            out.push_back(static_cast<Window>(value));
        }
        return out;
    }

    std::optional<unsigned long> pidOf(Window window) const
    {
        // The first _NET_WM_PID value, or nothing when the window does not set one.
        const auto values = cardinals(window, "_NET_WM_PID", XA_CARDINAL);
        if (values.empty()) {
            return std::nullopt;
        }
        return values.front();
    }

    bool viewable(Window window) const
    {
        XWindowAttributes attributes{};
        // Also false when the window is gone, because XGetWindowAttributes then fails.
        return XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
    }

    // Position on the root window and size; nothing when the window is gone.
    std::optional<QRect> geometry(Window window) const
    {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(m_display, window, &attributes)) {
            return std::nullopt;
        }
        int x = 0;
        int y = 0;
        Window child = 0;
        // Attributes give x and y relative to the parent, which is the window manager's frame;
        // translating (0, 0) to the root gives the place on screen that the pointer needs.
        XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
        return QRect(x, y, attributes.width, attributes.height);
    }

    Window activeWindow() const
    {
        const auto values = cardinals(DefaultRootWindow(m_display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        return values.empty() ? 0 : static_cast<Window>(values.front());
    }

    Window focusWindow() const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        return focus;
    }

    // Asks the window manager to activate the window, as a pager would, and waits until it has.
    bool activate(Window window) const
    {
        // Asks again every 50 ms for up to 5 s, because the window manager may act late or drop a
        // request. It succeeds only when both the EWMH active window and the X input focus are the
        // window.
        const TimePoint until = SteadyClock::now() + 5s;
        while (SteadyClock::now() < until) {
            if (activeWindow() == window && focusWindow() == window) {
                return true;
            }
            qb::test::requestActivation(m_display, window);
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    void movePointer(QPoint to) const
    {
        // Screen -1 means the screen the pointer is on. The sync makes the move reach the server
        // before the caller's sleep begins.
        XTestFakeMotionEvent(m_display, -1, to.x(), to.y(), CurrentTime);
        XSync(m_display, False);
    }

    // Sends a left click and gives the moment just before the press left for the server.
    TimePoint click() const
    {
        // Stamped before the press is sent. XFlush, unlike XSync, does not wait for a round trip,
        // so the stamp sits as close to the press as it can.
        const TimePoint at = SteadyClock::now();
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XFlush(m_display);
        return at;
    }

private:
    std::vector<unsigned long> cardinals(Window window, const char* property, Atom type) const
    {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> out;
        // Takes up to 4096 items. Xlib hands 32-bit-format data back as an array of long, hence
        // the unsigned long cast. The result is empty when the property is missing, of another
        // format, or the call fails.
        if (XGetWindowProperty(m_display, window, XInternAtom(m_display, property, False), 0, 4096, False,
                               type, &actual, &format, &count, &after, &data) == Success &&
            data && format == 32) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            out.assign(values, values + count);
        }
        if (data) {
            XFree(data);
        }
        return out;
    }

    Display* m_display;
};

// One exact click. For pastes firstMs and allMs are the same moment; keystrokeMs stays -1 unless a
// Ctrl+V was seen on a pasted click.
struct Sample
{
    double firstMs = 0;
    double allMs = 0;
    double keystrokeMs = -1;
};

// One speed's run. samples holds only exact clicks and failed counts the rest; refocused counts
// the times the notes window had to be activated again; a non-empty problem ends the whole bench
// with status 2.
struct Row
{
    qb::InjectionSpeed speed;
    bool pasted = false;
    std::vector<Sample> samples;
    int failed = 0;
    int refocused = 0;
    QString problem;
};

double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // Averages the two middle values for an even count: {3, 1, 4, 2} sorts to 1, 2, 3, 4 and gives
    // 2.5. No runs give 0.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // A failure to create the directories shows up as open failing. QSaveFile makes the file
    // appear only after commit, complete.
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// One panel holding one button whose output is the note, written as the program's panels.json. The
// button's place and size fix where measure points the pointer.
QByteArray panelFile(const QString& output)
{
    using qb::json::Json;
    Json button = Json::object();
    button["id"] = "0b6e2f8a-4c3d-4e1f-9b7a-6d5c4b3a2f10";
    button["label"] = "Note";
    button["output"] = qb::json::toStd(output);
    button["imagePath"] = nullptr;
    button["x"] = 0.0;
    button["y"] = 0.0;
    button["width"] = 360.0;
    button["height"] = 100.0;
    button["colorHex"] = "#e2e8f0";
    button["textColorHex"] = "#1e293b";
    button["fontSize"] = nullptr;
    button["cornerRadius"] = nullptr;
    Json panel = Json::object();
    panel["id"] = "5d1f0c1e-8a54-4b0e-9a53-2f4f6f0b7c11";
    panel["title"] = "Latency";
    panel["accentHex"] = "#3b82f6";
    panel["buttons"] = Json::array({button});
    return qb::json::dump(Json::array({panel}));
}

struct Options
{
    QString program;
    int clicks = 20;
    bool asciiOnly = false;
    // By default every speed InjectionSpeed::values gives, in that order.
    QList<qb::InjectionSpeed> speeds = qb::InjectionSpeed::values();
};

class Bench
{
public:
    Bench(Display* display, NotesWindow& notes, Options options)
        : m_desk(display), m_notes(notes), m_options(std::move(options))
    {}

    Row run(qb::InjectionSpeed speed, const QString& text)
    {
        // The same strategyForText call, with the same arguments, as in measure, so the row's
        // output kind and its wait bound come from one decision.
        Row row{speed, qb::InjectionSpeed::strategyForText(speed, text, 10).usePaste, {}, 0, 0, {}};
        // Removed when run returns, after the program has been ended, so each speed starts from
        // empty folders.
        QTemporaryDir dir;
        const QString root = dir.path();
        const QString support = root + QStringLiteral("/data/Quillbeam");
        qb::json::Json preferences = qb::json::Json::object();
        preferences["settings.injectionSpeed"] = qb::json::toStd(speed.label());
        if (!writeFile(support + QStringLiteral("/panels.json"), panelFile(text)) ||
            !writeFile(support + QStringLiteral("/preferences.json"), qb::json::dump(preferences)) ||
            !writeFile(support + QStringLiteral("/.migration_v1_complete"), "complete\n")) {
            row.problem = QStringLiteral("cannot write the data folder");
            return row;
        }
        // Every XDG folder the environment below points to is made fresh inside the temporary
        // directory.
        for (const char* sub : {"home", "config", "cache", "runtime"}) {
            QDir(root).mkpath(QString::fromLatin1(sub));
        }
        // Owner-only, as the XDG base directory rules require of the runtime directory.
        QFile::setPermissions(root + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
        // Forcing xcb and dropping WAYLAND_DISPLAY makes the program show an X window, which Desk
        // and XTest can find and click.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        app.setProcessEnvironment(env);
        // Merged output is read only when the row has a problem; otherwise it is dropped with the
        // process.
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(m_options.program, {});
        if (!app.waitForStarted(10000)) {
            row.problem = QStringLiteral("the program did not start: ") + app.errorString();
            return row;
        }
        measure(row, app, text);
        // SIGTERM first, with 5 s to exit, and only then a kill.
        app.terminate();
        if (!app.waitForFinished(5000)) {
            app.kill();
            app.waitForFinished(2000);
        }
        if (!row.problem.isEmpty()) {
            const QByteArray log = app.readAll().trimmed();
            if (!log.isEmpty()) {
                std::fprintf(stderr, "program output:\n%s\n", log.constData());
            }
        }
        return row;
    }

private:
    std::optional<Window> programWindow(qint64 pid, QProcess& app) const
    {
        const TimePoint until = SteadyClock::now() + 30s;
        // Polls every 50 ms and stops early if the program exits. The first viewable client whose
        // _NET_WM_PID equals the started process's id wins.
        while (SteadyClock::now() < until && app.state() == QProcess::Running) {
            for (Window window : m_desk.clients()) {
                if (m_desk.pidOf(window) == static_cast<unsigned long>(pid) && m_desk.viewable(window)) {
                    return window;
                }
            }
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
    }

    // The window settles its size and place after it is first shown.
    std::optional<QRect> settledGeometry(Window window) const
    {
        // Returns once the geometry has stayed the same for more than 1 s, checked every 50 ms. At
        // 10 s it returns the last geometry even if it is still changing; it returns nothing if
        // the window disappears.
        std::optional<QRect> last = m_desk.geometry(window);
        TimePoint since = SteadyClock::now();
        const TimePoint until = since + 10s;
        while (SteadyClock::now() < until) {
            std::this_thread::sleep_for(50ms);
            const std::optional<QRect> now = m_desk.geometry(window);
            if (!now) {
                return std::nullopt;
            }
            if (now != last) {
                last = now;
                since = SteadyClock::now();
            } else if (SteadyClock::now() - since > 1s) {
                return last;
            }
        }
        return last;
    }

    void measure(Row& row, QProcess& app, const QString& text)
    {
        const std::optional<Window> window = programWindow(app.processId(), app);
        if (!window) {
            row.problem = QStringLiteral("no program window within 30 s");
            return;
        }
        const std::optional<QRect> frame = settledGeometry(*window);
        if (!frame) {
            row.problem = QStringLiteral("the program window went away");
            return;
        }
        // The notes window must hold the focus before any click, so the program's output goes to
        // it.
        if (!m_desk.activate(m_notes.window())) {
            row.problem = QStringLiteral("the notes window could not be activated");
            return;
        }
        // The one button fills the top of the canvas. The pointer rests on it first, so the
        // hover animation is over before the first click.
        m_desk.movePointer(frame->topLeft() + QPoint(195, 110));
        std::this_thread::sleep_for(500ms);

        // A typed click is exact only when the keysyms received equal this sequence, element by
        // element; its size is also what ends the wait.
        const std::vector<KeySym> expectedKeys = qb::keysymsForText(text.toStdU16String());
        const QByteArray expectedBytes = text.toUtf8();
        // A typed click may take its delays plus generous slack; a paste waits at most 1.5 s for
        // the target.
        const auto strategy = qb::InjectionSpeed::strategyForText(row.speed, text, 10);
        // For example, 10 ms per character gives 9000 ms. The same bound serves waitFor and
        // waitForQuiet, so one click may take up to twice it.
        const auto bound = std::chrono::milliseconds(strategy.delayMs * kCharacters * 2 + 5000);
        std::fprintf(stderr, "%s: %d clicks\n", qPrintable(row.speed.label()), m_options.clicks);

        for (int i = 0; i < m_options.clicks; ++i) {
            // Focus can move to the program between clicks; it is won back and counted, and the
            // run stops if that fails.
            if (m_desk.activeWindow() != m_notes.window() || m_desk.focusWindow() != m_notes.window()) {
                ++row.refocused;
                if (!m_desk.activate(m_notes.window())) {
                    row.problem = QStringLiteral("the notes window lost the focus for good");
                    return;
                }
            }
            // Before each click, so each paste has to fetch and restore our clipboard, and stale
            // keys cannot count for this click.
            m_notes.reset();
            const TimePoint clicked = m_desk.click();
            const bool complete = m_notes.waitFor(
                [&](const Record& r) {
                    // A paste row is done once the text arrived or was refused; a typed row once
                    // enough keys came, and later ones are still caught by the quiet wait.
                    return row.pasted ? r.pasteArrived || r.pasteRefused
                                      : r.keys.size() >= expectedKeys.size();
                },
                bound);
            // Waiting for quiet even after completion lets extra keys land in this record and lets
            // the program finish before the next click.
            m_notes.waitForQuiet(kQuietAfterClick, bound);
            const Record r = m_notes.record();
            bool exact = complete;
            Sample sample;
            if (row.pasted) {
                // Besides exact bytes, no key may have been seen, so a click whose text was typed
                // into a paste row fails.
                exact = exact && r.pasteArrived && r.pasted == expectedBytes && r.keys.empty();
                if (exact) {
                    sample.firstMs = sample.allMs = msBetween(clicked, *r.pasteArrived);
                    sample.keystrokeMs = r.pasteKey ? msBetween(clicked, *r.pasteKey) : -1;
                }
            } else {
                std::vector<KeySym> got;
                for (const auto& [keysym, at] : r.keys) {
                    got.push_back(keysym);
                }
                // got equals a non-empty expected list here, so front and back exist; the first
                // and last keys give the two times.
                exact = exact && got == expectedKeys && !r.pasteKey;
                if (exact) {
                    sample.firstMs = msBetween(clicked, r.keys.front().second);
                    sample.allMs = msBetween(clicked, r.keys.back().second);
                }
            }
            if (exact) {
                row.samples.push_back(sample);
            } else {
                // Reported per click: either what the paste brought, or for typed rows how many
                // keys came, such as "150 of 200 keys".
                ++row.failed;
                std::fprintf(stderr, "%s click %d: %s\n", qPrintable(row.speed.label()), i + 1,
                             row.pasted ? (r.pasteArrived ? "wrong text pasted" : "nothing pasted")
                                        : qPrintable(QStringLiteral("%1 of %2 keys, not the text")
                                                         .arg(r.keys.size())
                                                         .arg(expectedKeys.size())));
            }
        }
        // Reflects the last reset only, as ownsClipboardAfterReset stores it.
        if (!m_notes.ownsClipboardAfterReset()) {
            row.problem = QStringLiteral("the notes window could not take the clipboard");
        }
    }

    Desk m_desk;
    NotesWindow& m_notes;
    Options m_options;
};

QString noteText(bool asciiOnly)
{
    QString text = QString::fromUtf8(kNote);
    if (asciiOnly) {
        // Each swap is one character for one, so the length stays 200 and main's check still
        // passes.
        text.replace(QChar(0x00b0), u'o').replace(QChar(0x00e9), u'e').replace(QChar(0x00fc), u'u');
        text.replace(QChar(0x20ac), u'E');
    }
    return text;
}

void usage(FILE* out)
{
    std::fprintf(out,
                 "Usage: click_latency [--clicks N] [--ascii] [--speeds LABEL,...] QUILLBEAM\n"
                 "Runs on the current X display, which needs a window manager. Starts QUILLBEAM once per\n"
                 "injection speed (default all: Instant,Fast,Typewriter,Auto) and clicks its one button N\n"
                 "times (default 20). --ascii swaps the note's four non-ASCII characters for ASCII ones.\n"
                 "Exit status 0 when the first character comes within %.0f ms at the instant and fast\n"
                 "speeds, 1 when not, 2 on errors.\n",
                 kExpectedFirstMs);
}

std::optional<Options> parse(const QStringList& args)
{
    Options options;
    // args[0] is the bench itself. A later --clicks overrides an earlier one, and each --speeds
    // replaces the list.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == u"--clicks" && i + 1 < args.size()) {
            bool ok = false;
            options.clicks = args[++i].toInt(&ok);
            if (!ok || options.clicks < 1) {
                return std::nullopt;
            }
        } else if (arg == u"--ascii") {
            options.asciiOnly = true;
        } else if (arg == u"--speeds" && i + 1 < args.size()) {
            options.speeds.clear();
            for (const QString& label : args[++i].split(u',', Qt::SkipEmptyParts)) {
                const qb::InjectionSpeed speed = qb::InjectionSpeed::fromString(label);
                // A label is accepted only when the speed fromString gives back carries that same
                // label, ignoring case; anything else makes parse fail.
                if (speed.label().compare(label, Qt::CaseInsensitive) != 0) {
                    return std::nullopt;
                }
                options.speeds.append(speed);
            }
            if (options.speeds.isEmpty()) {
                return std::nullopt;
            }
        } else if (!arg.startsWith(u"-") && options.program.isEmpty()) {
            options.program = arg;
        } else {
            return std::nullopt;
        }
    }
    if (options.program.isEmpty()) {
        return std::nullopt;
    }
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        usage(stdout);
        return 0;
    }
    const std::optional<Options> options = parse(args);
    if (!options) {
        usage(stderr);
        return 2;
    }
    const QString text = noteText(options->asciiOnly);
    if (text.size() != kCharacters) {
        std::fprintf(stderr, "the note has %lld characters, not %d\n", static_cast<long long>(text.size()),
                     kCharacters);
        return 2;
    }

    // Must come before any other Xlib call, because the notes window's thread uses Xlib while the
    // main thread uses it through Desk.
    XInitThreads();
    Display* display = XOpenDisplay(nullptr);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    // XTest is needed for the fake pointer motion and clicks.
    if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "needs an X display with XTest (DISPLAY=%s)\n", std::getenv("DISPLAY"));
        return 2;
    }
    NotesWindow notes;
    std::string reason;
    if (!notes.open(reason)) {
        std::fprintf(stderr, "%s\n", reason.c_str());
        return 2;
    }

    Bench bench(display, notes, *options);
    std::vector<Row> rows;
    const TimePoint started = SteadyClock::now();
    // A problem in any speed ends the bench with status 2 and no table.
    for (const qb::InjectionSpeed speed : options->speeds) {
        rows.push_back(bench.run(speed, text));
        if (!rows.back().problem.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(speed.label()), qPrintable(rows.back().problem));
            XCloseDisplay(display);
            return 2;
        }
    }

    std::printf("\n%d-character note (%s), %d clicks per speed, %.0f s in all\n", kCharacters,
                options->asciiOnly ? "ASCII only" : "ASCII with \u00b0 \u00e9 \u00fc \u20ac", options->clicks,
                std::chrono::duration<double>(SteadyClock::now() - started).count());
    std::printf("%-11s| %-6s| %7s | %-17s| %-15s| %s\n", "speed", "output", "clicks", "first char, ms",
                "all 200, ms", "first within 30 ms");
    std::printf("%-11s| %-6s| %7s | %-17s| %-15s| %s\n", "", "", "exact", "median (min-max)", "median", "");
    std::printf("-----------+-------+---------+------------------+----------------+-------------------\n");
    int status = 0;
    for (const Row& row : rows) {
        std::vector<double> first;
        std::vector<double> all;
        for (const Sample& s : row.samples) {
            first.push_back(s.firstMs);
            all.push_back(s.allMs);
        }
        const bool judged = row.speed == qb::InjectionSpeed::instant || row.speed == qb::InjectionSpeed::fast;
        // A judged row fails when it has no exact sample, or any failed click, or a median above
        // 30 ms; a median of 12.0 ms with one failed click still fails.
        const bool holds = !first.empty() && row.failed == 0 && median(first) <= kExpectedFirstMs;
        if (judged && !holds) {
            status = 1;
        }
        const QString range = first.empty()
                                  ? QStringLiteral("-")
                                  : QStringLiteral("%1 (%2-%3)")
                                        .arg(median(first), 0, 'f', 1)
                                        .arg(*std::min_element(first.begin(), first.end()), 0, 'f', 1)
                                        .arg(*std::max_element(first.begin(), first.end()), 0, 'f', 1);
        // The clicks column shows exact clicks out of those attempted, such as 20/20.
        std::printf("%-11s| %-6s| %3zu/%-3d | %-17s| %-15s| %s\n", qPrintable(row.speed.label()),
                    row.pasted ? "paste" : "typed", row.samples.size(), options->clicks, qPrintable(range),
                    all.empty() ? "-" : qPrintable(QString::number(median(all), 'f', 1)),
                    judged ? (holds ? "holds" : "FAILS") : "(not expected)");
    }
    for (const Row& row : rows) {
        std::vector<double> keystroke;
        for (const Sample& s : row.samples) {
            // Only pasted clicks where a Ctrl+V was seen have a keystroke time.
            if (s.keystrokeMs >= 0) {
                keystroke.push_back(s.keystrokeMs);
            }
        }
        if (!keystroke.empty()) {
            std::printf("%s: the Ctrl+V reached the notes window after %.1f ms (median); the rest is the "
                        "clipboard transfer\n",
                        qPrintable(row.speed.label()), median(keystroke));
        }
        if (row.refocused > 0) {
            std::printf("%s: the notes window had to be activated again %d times\n",
                        qPrintable(row.speed.label()), row.refocused);
        }
    }
    XCloseDisplay(display);
    // 0 when every judged row holds, 1 otherwise; errors returned 2 earlier.
    return status;
}
