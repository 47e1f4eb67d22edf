// Drops files onto another program's window the way a file manager does, for end-to-end tests.
//   drop_tool WINDOW X Y FILE...   moves the pointer to (X, Y) of WINDOW (an id, decimal or 0x
//                                  hex), drags the files there over the drag-and-drop protocol as
//                                  "text/uri-list" and drops them.
// Prints "accepted" once the window under the pointer accepts the drag and "finished" (or
// "finished refused") once it says the drop is over; exits 0 after a finished drop, 1 when the
// window is not drop-aware, refuses the drag or does not answer, 2 on a usage or X error.

#include "../support/time_scale.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// The protocol version this source speaks; a target that speaks an older one is refused.
constexpr long kVersion = 5;
constexpr std::chrono::seconds kAnswerTimeout{10};

struct Atoms
{
    Atom aware, enter, position, status, drop, leave, finished, selection, actionCopy, uriList;

    explicit Atoms(Display* display)
        : aware(XInternAtom(display, "XdndAware", False)), enter(XInternAtom(display, "XdndEnter", False)),
          position(XInternAtom(display, "XdndPosition", False)),
          status(XInternAtom(display, "XdndStatus", False)), drop(XInternAtom(display, "XdndDrop", False)),
          leave(XInternAtom(display, "XdndLeave", False)),
          finished(XInternAtom(display, "XdndFinished", False)),
          selection(XInternAtom(display, "XdndSelection", False)),
          actionCopy(XInternAtom(display, "XdndActionCopy", False)),
          uriList(XInternAtom(display, "text/uri-list", False))
    {}
};

int usage()
{
    std::fputs("usage: drop_tool WINDOW X Y FILE...\n", stderr);
    return 2;
}

// The version a window advertises in XdndAware, if it has one.
std::optional<long> awareVersion(Display* display, Window window, const Atoms& atoms)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, atoms.aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after,
                           &data) != Success) {
        return std::nullopt;
    }
    std::optional<long> version;
    if (type == XA_ATOM && format == 32 && count == 1) {
        version = static_cast<long>(*reinterpret_cast<Atom*>(data));
    }
    XFree(data);
    return version;
}

// The drop-aware window at a point of the screen: the window manager's frames are not aware, the
// program's top-level window inside them is.
Window awareWindowAt(Display* display, int rootX, int rootY, const Atoms& atoms)
{
    Window current = DefaultRootWindow(display);
    for (;;) {
        if (current != DefaultRootWindow(display) && awareVersion(display, current, atoms)) {
            return current;
        }
        int x = 0;
        int y = 0;
        Window child = None;
        if (!XTranslateCoordinates(display, DefaultRootWindow(display), current, rootX, rootY, &x, &y,
                                   &child) ||
            child == None) {
            return None;
        }
        current = child;
    }
}

// A file:// URI with every byte outside the unreserved set and "/" percent-encoded.
std::string fileUri(const std::string& path)
{
    char absolute[PATH_MAX];
    const std::string full = realpath(path.c_str(), absolute) ? std::string(absolute) : path;
    std::string uri = "file://";
    for (const unsigned char c : full) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri;
}

class DragSource
{
public:
    DragSource(Display* display, const Atoms& atoms, Window target, std::string uriList)
        : m_display(display), m_atoms(atoms), m_target(target), m_uriList(std::move(uriList))
    {
        m_window = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, CopyFromParent,
                                 InputOnly, CopyFromParent, 0, nullptr);
        XSelectInput(display, m_window, PropertyChangeMask);
    }
    ~DragSource() { XDestroyWindow(m_display, m_window); }
    DragSource(const DragSource&) = delete;
    DragSource& operator=(const DragSource&) = delete;

    // A server time for the selection and the drop: the owner of a selection must name one.
    Time serverTime()
    {
        XChangeProperty(m_display, m_window, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
        XEvent event;
        XWindowEvent(m_display, m_window, PropertyChangeMask, &event);
        return event.xproperty.time;
    }

    void send(Atom type, long l1, long l2, long l3, long l4)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = m_display;
        event.xclient.window = m_target;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(m_window);
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        XSendEvent(m_display, m_target, False, NoEventMask, &event);
        XFlush(m_display);
    }

    // Waits for a client message of that type from the target, serving the dropped data meanwhile.
    std::optional<XClientMessageEvent> await(Atom type)
    {
        const auto deadline = std::chrono::steady_clock::now() + qb::test::scaled(kAnswerTimeout);
        while (std::chrono::steady_clock::now() < deadline) {
            if (XPending(m_display) == 0) {
                pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
                poll(&fd, 1, 100);
                continue;
            }
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == SelectionRequest) {
                serve(event.xselectionrequest);
            } else if (event.type == ClientMessage && event.xclient.message_type == type &&
                       static_cast<Window>(event.xclient.data.l[0]) == m_target) {
                return event.xclient;
            }
        }
        return std::nullopt;
    }

    Window window() const { return m_window; }

private:
    void serve(const XSelectionRequestEvent& request)
    {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = m_display;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = None;
        if (request.selection == m_atoms.selection && request.target == m_atoms.uriList) {
            const Atom property = request.property != None ? request.property : request.target;
            XChangeProperty(m_display, request.requestor, property, m_atoms.uriList, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(m_uriList.data()),
                            static_cast<int>(m_uriList.size()));
            reply.xselection.property = property;
        }
        XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
        XFlush(m_display);
    }

    Display* m_display;
    const Atoms& m_atoms;
    Window m_target;
    Window m_window = None;
    std::string m_uriList;
};

int dropFiles(Display* display, Window window, int x, int y, const std::vector<std::string>& files)
{
    const Atoms atoms(display);
    int rootX = 0;
    int rootY = 0;
    Window child = None;
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child)) {
        std::fputs("drop_tool: the window is on another screen\n", stderr);
        return 2;
    }
    // The pointer goes where a user's would; the target learns the position from the messages.
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    XSync(display, False);

    const Window target = awareWindowAt(display, rootX, rootY, atoms);
    const std::optional<long> version = target != None ? awareVersion(display, target, atoms) : std::nullopt;
    if (!version || *version < 3) {
        std::fputs("drop_tool: no drop-aware window at that point\n", stderr);
        return 1;
    }
    std::string uriList;
    for (const std::string& file : files) {
        uriList += fileUri(file) + "\r\n";
    }
    DragSource source(display, atoms, target, uriList);
    const Time time = source.serverTime();
    XSetSelectionOwner(display, atoms.selection, source.window(), time);

    const long speaks = std::min(*version, kVersion);
    source.send(atoms.enter, speaks << 24, static_cast<long>(atoms.uriList), None, None);
    source.send(atoms.position, 0, (static_cast<long>(rootX) << 16) | rootY, static_cast<long>(time),
                static_cast<long>(atoms.actionCopy));
    const std::optional<XClientMessageEvent> status = source.await(atoms.status);
    if (!status || (status->data.l[1] & 1) == 0) {
        source.send(atoms.leave, 0, 0, 0, 0);
        std::puts(status ? "refused" : "no answer to the position");
        return 1;
    }
    std::puts("accepted");
    std::fflush(stdout);

    source.send(atoms.drop, 0, static_cast<long>(time), 0, 0);
    const std::optional<XClientMessageEvent> finished = source.await(atoms.finished);
    if (!finished) {
        std::puts("no answer to the drop");
        return 1;
    }
    // Before version 5 the target does not say whether it took the drop.
    const bool taken = speaks < 5 || (finished->data.l[1] & 1) != 0;
    std::puts(taken ? "finished" : "finished refused");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        return usage();
    }
    char* end = nullptr;
    const auto window = static_cast<Window>(std::strtoul(argv[1], &end, 0));
    if (*end != '\0' || window == None) {
        return usage();
    }
    const int x = std::atoi(argv[2]);
    const int y = std::atoi(argv[3]);
    const std::vector<std::string> files(argv + 4, argv + argc);

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("drop_tool: cannot open the display\n", stderr);
        return 2;
    }
    const int result = dropFiles(display, window, x, y, files);
    XCloseDisplay(display);
    return result;
}
