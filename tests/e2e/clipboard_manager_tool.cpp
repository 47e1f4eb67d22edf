// A clipboard manager as the desktops' ones behave, for end-to-end tests: it owns the
// CLIPBOARD_MANAGER selection, and when a program that owns the clipboard asks it to save the
// clipboard (a SAVE_TARGETS request, sent as the program exits), it reads every format from that
// program, answers, and then owns the clipboard itself and serves what it read. Prints "ready" once
// it owns CLIPBOARD_MANAGER, "saved N" after each save with the number of formats, and ends when
// stdin closes.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// The connection and a 1×1 helper window that owns CLIPBOARD_MANAGER, later the clipboard too, and
// receives conversions; all are set in main before any event is handled.
Display* display = nullptr;
Window window = None;
Atom clipboard = None;
Atom manager = None;
Atom targets = None;
Atom saveTargets = None;
Atom multiple = None;
Atom timestamp = None;
// A property of our own window, where owners leave converted data for us.
Atom incoming = None;

// Each saved format's target atom with its bytes, from the last save only: each save clears the
// list first.
std::vector<std::pair<Atom, std::vector<unsigned char>>> saved;

// Waits for the answer to a conversion of ours and reads the property it left; false when the
// owner refused. Requests that come meanwhile are refused: we own nothing worth serving then.
bool convert(Atom target, Atom& type, int& format, std::vector<unsigned char>& bytes)
{
    XConvertSelection(display, clipboard, target, incoming, window, CurrentTime);
    XFlush(display);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        // Events other than the answer to us are discarded, so a request that arrives while
        // waiting gets no reply.
        if (event.type != SelectionNotify || event.xselection.requestor != window) {
            continue;
        }
        if (event.xselection.property == None) {
            return false;
        }
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so up to 64 MiB is read at once; deleting the property
        // on reading leaves it clear for the next conversion.
        if (XGetWindowProperty(display, window, incoming, 0, 1 << 24, True, AnyPropertyType, &type, &format,
                               &count, &after, &data) != Success) {
            return false;
        }
        // Xlib returns format-32 items as longs, so on a 64-bit system three atoms fill 24 bytes,
        // not 12.
        const size_t unit = format == 32 ? sizeof(long) : format / 8;
        bytes.assign(data, data + count * unit);
        XFree(data);
        return true;
    }
}

void save(const XSelectionRequestEvent& request)
{
    saved.clear();
    Atom type = None;
    int format = 0;
    std::vector<unsigned char> list;
    // TARGETS must come back as format-32 atoms; otherwise nothing is saved, but the request is
    // still answered.
    if (convert(targets, type, format, list) && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(list.data());
        const size_t count = list.size() / sizeof(long);
        for (size_t i = 0; i < count; ++i) {
            const Atom target = atoms[i];
            // These targets describe the selection rather than hold data; of the rest, only
            // format-8 data is kept.
            if (target == targets || target == multiple || target == timestamp || target == saveTargets) {
                continue;
            }
            std::vector<unsigned char> bytes;
            if (convert(target, type, format, bytes) && format == 8) {
                saved.emplace_back(target, std::move(bytes));
            }
        }
    }
    XSelectionEvent answer{};
    answer.type = SelectionNotify;
    answer.requestor = request.requestor;
    answer.selection = request.selection;
    answer.target = request.target;
    // A requestor that sends property None gets the target atom as the property name, as ICCCM
    // lays down.
    answer.property = request.property == None ? request.target : request.property;
    answer.time = request.time;
    // A zero-length property of type NULL is the clipboard manager convention's reply for a
    // completed save.
    XChangeProperty(display, request.requestor, answer.property, XInternAtom(display, "NULL", False), 32,
                    PropModeReplace, nullptr, 0);
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&answer));
    // Taken only after answering, so that from here on serve answers clipboard requests from the
    // saved formats.
    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    XFlush(display);
    std::printf("saved %zu\n", saved.size());
    std::fflush(stdout);
}

void serve(const XSelectionRequestEvent& request)
{
    XSelectionEvent answer{};
    answer.type = SelectionNotify;
    answer.requestor = request.requestor;
    answer.selection = request.selection;
    answer.target = request.target;
    answer.time = request.time;
    answer.property = None;
    const Atom property = request.property == None ? request.target : request.property;
    // TARGETS lists itself, then each saved target: two saved formats give three atoms.
    if (request.target == targets) {
        std::vector<Atom> list{targets};
        for (const auto& [target, bytes] : saved) {
            list.push_back(target);
        }
        XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
        answer.property = property;
    } else {
        // A target not saved leaves the property None, which refuses the request.
        for (const auto& [target, bytes] : saved) {
            if (target == request.target) {
                XChangeProperty(display, request.requestor, property, target, 8, PropModeReplace,
                                bytes.data(), static_cast<int>(bytes.size()));
                answer.property = property;
            }
        }
    }
    // Every request is answered, refusals included, so no requestor is left waiting.
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&answer));
    XFlush(display);
}

} // namespace

int main()
{
    display = XOpenDisplay(nullptr);
    if (!display) {
        return 1;
    }
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    clipboard = XInternAtom(display, "CLIPBOARD", False);
    manager = XInternAtom(display, "CLIPBOARD_MANAGER", False);
    targets = XInternAtom(display, "TARGETS", False);
    saveTargets = XInternAtom(display, "SAVE_TARGETS", False);
    multiple = XInternAtom(display, "MULTIPLE", False);
    timestamp = XInternAtom(display, "TIMESTAMP", False);
    incoming = XInternAtom(display, "QB_MANAGER_INCOMING", False);
    XSetSelectionOwner(display, manager, window, CurrentTime);
    // When another manager already holds the selection, the tool exits with 1 without printing
    // "ready".
    if (XGetSelectionOwner(display, manager) != window) {
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);

    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        // Events Xlib has already buffered leave the socket quiet, so they are drained before poll
        // blocks.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != SelectionRequest) {
                continue;
            }
            const XSelectionRequestEvent& request = event.xselectionrequest;
            if (request.selection == manager && request.target == saveTargets) {
                save(request);
            } else if (request.selection == clipboard) {
                serve(request);
            }
        }
        // A failed poll, such as one interrupted by a signal, is tried again.
        if (poll(fds, 2, -1) < 0) {
            continue;
        }
        if (fds[1].revents != 0) {
            char buffer[64];
            // What stdin brings is discarded; end of file or a read error ends the loop, which is
            // how a test stops the tool.
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
                break;
            }
        }
    }
    XCloseDisplay(display);
    return 0;
}
