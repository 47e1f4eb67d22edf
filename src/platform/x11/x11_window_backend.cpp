#include "platform/x11/x11_window_backend.h"

#include "utils/async.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include "platform/x11/x11_properties.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

namespace qb {

namespace {

// The default Xlib handler ends the process; a window that vanished under us must not.
class XErrorTrap
{
    using Handler = int (*)(Display*, XErrorEvent*);

public:
    explicit XErrorTrap(Display* display) : m_display(display)
    {
        XSync(m_display, False);
        s_failed = false;
        s_display = display;
        m_previous = XSetErrorHandler(&XErrorTrap::handle);
        s_previous = m_previous;
    }
    ~XErrorTrap()
    {
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
        s_display = nullptr;
    }
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    bool failed()
    {
        XSync(m_display, False);
        return s_failed;
    }

private:
    static int handle(Display* display, XErrorEvent* event)
    {
        // The handler is the whole process's: an error on another connection (the typer's, on its
        // worker thread) goes to the handler that was there before, and does not count here.
        if (display != s_display) {
            const Handler previous = s_previous;
            return previous ? previous(display, event) : 0;
        }
        qbWarning(lcPlatform) << "X error " << int(event->error_code) << " on request "
                              << int(event->request_code);
        s_failed = true;
        return 0;
    }

    static inline std::atomic<bool> s_failed{false};
    static inline std::atomic<Display*> s_display{nullptr};
    static inline std::atomic<Handler> s_previous{nullptr};
    Display* m_display;
    Handler m_previous = nullptr;
};

// How long a request to bring a window to the front may take before it counts as refused.
constexpr std::chrono::milliseconds kActivationBound{200};
constexpr std::chrono::milliseconds kActivationPoll{5};
// The focus request waits without blocking, so it can allow a slow window manager more time.
constexpr std::chrono::milliseconds kFocusBound{1000};

class X11WindowBackend final : public WindowBackend
{
public:
    std::intptr_t readExtendedStyle(NativeWindow handle) override
    {
        std::intptr_t style = m_styles[handle];
        QWindow* window = qtWindow(handle);
        if (!window) {
            return style;
        }
        const Qt::WindowFlags flags = window->flags();
        style = flags.testFlag(Qt::WindowDoesNotAcceptFocus) ? style | window_style::kNoActivate
                                                             : style & ~window_style::kNoActivate;
        style = flags.testFlag(Qt::WindowTransparentForInput) ? style | window_style::kTransparent
                                                              : style & ~window_style::kTransparent;
        return style;
    }

    void writeExtendedStyle(NativeWindow handle, std::intptr_t style) override
    {
        m_styles[handle] = style;
        QWindow* window = qtWindow(handle);
        if (!window) {
            return;
        }
        const bool noActivate = (style & window_style::kNoActivate) != 0;
        Qt::WindowFlags flags = window->flags();
        const bool wasNoActivate = flags.testFlag(Qt::WindowDoesNotAcceptFocus);
        if (noActivate) {
            flags = (flags & ~Qt::WindowType_Mask) | Qt::Tool | Qt::WindowStaysOnTopHint |
                    Qt::WindowDoesNotAcceptFocus;
        } else {
            flags &= ~Qt::WindowDoesNotAcceptFocus;
        }
        flags.setFlag(Qt::WindowTransparentForInput, (style & window_style::kTransparent) != 0);
        // On the live window: QWidget::setWindowFlags would re-create it.
        if (flags != window->flags()) {
            window->setFlags(flags);
        }
        // What WA_ShowWithoutActivating sets: a later show must not take the focus either.
        window->setProperty("_q_showWithoutActivating", noActivate);
        setAcceptsFocus(handle, !noActivate);
        // Entering edit mode hands the keyboard to the window at once, so the editors can be
        // typed into without a first click to focus it.
        if (wasNoActivate && !noActivate && window->isVisible()) {
            sendActivation(handle);
        }
    }

    // Waits on the event loop, not blocking it: the dialog that follows may need it at once.
    void requestFocus(NativeWindow handle, Done done) override
    {
        if (!sendActivation(handle)) {
            done(false);
            return;
        }
        awaitActive(handle, QDeadlineTimer(kFocusBound), std::move(done));
    }

    WindowRect windowRect(NativeWindow handle) override
    {
        QWindow* window = qtWindow(handle);
        if (!window) {
            return {};
        }
        const qreal ratio = window->devicePixelRatio();
        const QRect frame = window->frameGeometry();
        const int left = qRound(frame.x() * ratio);
        const int top = qRound(frame.y() * ratio);
        return {left, top, left + qRound(frame.width() * ratio), top + qRound(frame.height() * ratio)};
    }

    void setWindowPos(NativeWindow handle, int x, int y, int width, int height) override
    {
        QWindow* window = qtWindow(handle);
        if (!window) {
            return;
        }
        const qreal ratio = window->devicePixelRatio();
        // The client rectangle inside the wanted frame: setFramePosition would leave the
        // position to the window gravity, which Qt keeps static.
        const QMargins frame = window->frameMargins();
        window->setGeometry(QRect(qRound(x / ratio) + frame.left(), qRound(y / ratio) + frame.top(),
                                  qMax(1, qRound(width / ratio) - frame.left() - frame.right()),
                                  qMax(1, qRound(height / ratio) - frame.top() - frame.bottom())));
        // Sent now: Qt flushes its requests only when the event loop next waits, after the paint
        // of this turn, so an animation's step would reach the server a frame late.
        if (Display* dpy = display()) {
            XFlush(dpy);
        }
    }

    void anchorContents(NativeWindow handle, bool right) override
    {
        Display* dpy = display();
        if (!dpy || handle == 0) {
            return;
        }
        // The bit gravity: what the X server does with the window's pixels when its size changes,
        // before the program has drawn the new size. Qt leaves it north-west, so a window that
        // grows to the left showed its old pixels shifted left by the growth until the next paint.
        XErrorTrap trap(dpy);
        XSetWindowAttributes attributes{};
        attributes.bit_gravity = right ? NorthEastGravity : NorthWestGravity;
        XChangeWindowAttributes(dpy, static_cast<Window>(handle), CWBitGravity, &attributes);
    }

    unsigned dpiForWindow(NativeWindow handle) override
    {
        QWindow* window = qtWindow(handle);
        QScreen* screen = window ? window->screen() : nullptr;
        if (!screen) {
            return 0;
        }
        return static_cast<unsigned>(qRound(screen->logicalDotsPerInch() * window->devicePixelRatio()));
    }

    NativeWindow foregroundWindow() override
    {
        Display* dpy = display();
        if (!dpy) {
            return 0;
        }
        XErrorTrap trap(dpy);
        if (hasWindowManager(dpy)) {
            return activeWindowProperty(dpy);
        }
        return focusedTopLevel(dpy);
    }

    int setForegroundWindow(NativeWindow handle) override
    {
        if (!sendActivation(handle)) {
            return 0;
        }
        const QDeadlineTimer deadline(kActivationBound);
        for (;;) {
            if (foregroundWindow() == handle) {
                return 1;
            }
            if (deadline.hasExpired()) {
                qbWarning(lcPlatform) << "Window " << handle << " did not become active";
                return 0;
            }
            std::this_thread::sleep_for(kActivationPoll);
        }
    }

    bool windowExists(NativeWindow handle) override
    {
        Display* dpy = display();
        if (!dpy || handle == 0) {
            return false;
        }
        // A destroyed window answers with BadWindow, which the trap keeps from ending the process.
        XErrorTrap trap(dpy);
        XWindowAttributes attributes;
        const Status found = XGetWindowAttributes(dpy, static_cast<Window>(handle), &attributes);
        return found != 0 && !trap.failed();
    }

private:
    static bool sendActivation(NativeWindow handle)
    {
        Display* dpy = display();
        if (!dpy || handle == 0) {
            return false;
        }
        XErrorTrap trap(dpy);
        const Window root = DefaultRootWindow(dpy);
        if (hasWindowManager(dpy)) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = static_cast<Window>(handle);
            event.xclient.message_type = atom(dpy, "_NET_ACTIVE_WINDOW");
            event.xclient.format = 32;
            // Source 2 (a pager): window managers honour it without focus-stealing checks.
            event.xclient.data.l[0] = 2;
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        } else {
            XRaiseWindow(dpy, static_cast<Window>(handle));
            XSetInputFocus(dpy, static_cast<Window>(handle), RevertToParent, CurrentTime);
        }
        return !trap.failed();
    }

    void awaitActive(NativeWindow handle, QDeadlineTimer deadline, Done done)
    {
        if (foregroundWindow() == handle) {
            done(true);
            return;
        }
        if (deadline.hasExpired()) {
            qbWarning(lcPlatform) << "Window " << handle << " did not take the focus";
            done(false);
            return;
        }
        std::weak_ptr<char> alive = m_alive;
        Scheduler::current()
            .delay(kActivationPoll)
            .then(uiContext(),
                  [this, alive, handle, deadline, done = std::move(done)](QFuture<void>) mutable {
                      if (alive.lock()) {
                          awaitActive(handle, deadline, std::move(done));
                      } else {
                          done(false);
                      }
                  });
    }

    static Display* display()
    {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        return x11 ? x11->display() : nullptr;
    }

    static Atom atom(Display* dpy, const char* name) { return XInternAtom(dpy, name, False); }

    // Without an X11 session (another Qt platform) no window is ours to change.
    static QWindow* qtWindow(NativeWindow handle)
    {
        if (handle == 0 || !display()) {
            return nullptr;
        }
        for (QWindow* window : QGuiApplication::allWindows()) {
            // handle() first: winId() would create a native window for one that has none.
            if (window->handle() && static_cast<NativeWindow>(window->winId()) == handle) {
                return window;
            }
        }
        return nullptr;
    }

    static bool hasWindowManager(Display* dpy)
    {
        return readWindowProperty(dpy, DefaultRootWindow(dpy), atom(dpy, "_NET_SUPPORTING_WM_CHECK"))
                   .value_or(None) != None;
    }

    static NativeWindow activeWindowProperty(Display* dpy)
    {
        return static_cast<NativeWindow>(
            readWindowProperty(dpy, DefaultRootWindow(dpy), atom(dpy, "_NET_ACTIVE_WINDOW")).value_or(None));
    }

    // Without a window manager: the focus window, or the nearest ancestor that is a client.
    static NativeWindow focusedTopLevel(Display* dpy)
    {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(dpy, &focus, &revert);
        if (focus == None || focus == PointerRoot) {
            return 0;
        }
        const Window root = DefaultRootWindow(dpy);
        const Atom wmState = atom(dpy, "WM_STATE");
        Window current = focus;
        Window topLevel = focus;
        while (current != None && current != root) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0;
            unsigned long remaining = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(dpy, current, wmState, 0, 0, False, AnyPropertyType, &type, &format,
                                   &count, &remaining, &data) == Success) {
                if (data) {
                    XFree(data);
                }
                if (type != None) {
                    return static_cast<NativeWindow>(current);
                }
            }
            topLevel = current;
            Window parent = None;
            Window rootReturn = None;
            Window* children = nullptr;
            unsigned int childCount = 0;
            if (!XQueryTree(dpy, current, &rootReturn, &parent, &children, &childCount)) {
                break;
            }
            if (children) {
                XFree(children);
            }
            current = parent;
        }
        return static_cast<NativeWindow>(topLevel);
    }

    // Qt offers WM_TAKE_FOCUS on every window; a window manager that sees it hands over the
    // focus on a click whatever WM_HINTS says, so it goes in view mode and comes back after.
    static void setAcceptsFocus(NativeWindow handle, bool accepts)
    {
        Display* dpy = display();
        if (!dpy) {
            return;
        }
        XErrorTrap trap(dpy);
        const Window window = static_cast<Window>(handle);
        const Atom takeFocus = atom(dpy, "WM_TAKE_FOCUS");

        Atom* protocols = nullptr;
        int count = 0;
        std::vector<Atom> kept;
        if (XGetWMProtocols(dpy, window, &protocols, &count)) {
            for (int i = 0; i < count; ++i) {
                if (protocols[i] != takeFocus) {
                    kept.push_back(protocols[i]);
                }
            }
            XFree(protocols);
        }
        if (accepts) {
            kept.push_back(takeFocus);
        }
        XSetWMProtocols(dpy, window, kept.data(), static_cast<int>(kept.size()));

        XWMHints* hints = XGetWMHints(dpy, window);
        if (!hints) {
            hints = XAllocWMHints();
        }
        if (hints) {
            hints->flags |= InputHint;
            hints->input = accepts ? True : False;
            XSetWMHints(dpy, window, hints);
            XFree(hints);
        }
    }

    std::unordered_map<NativeWindow, std::intptr_t> m_styles;
    // Lets a pending focus wait see that the backend was replaced.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};

} // namespace

std::unique_ptr<WindowBackend> makeX11WindowBackend()
{
    return std::make_unique<X11WindowBackend>();
}

} // namespace qb
