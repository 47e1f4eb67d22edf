/*
 * Test helpers that look at and drive the X server from outside the code under test, and wrap two
 * helper programs. TestDisplay holds its own Xlib connection, opened on construction, and reads
 * focus, the keymap and XKB state or changes them, syncing after each change. Sink and
 * ClipboardOwner each start a child process and talk to it in lines over its standard input and
 * output, waiting with waitUntil rather than blocking reads. Their destructors close the child's
 * input and kill it only if it does not exit. dumpClipboard and clipboardFormat read the clipboard
 * as another client sees it.
 */
#include "e2e_support.h"

#include <QFile>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

// Xlib after Qt: its macros would break Qt's headers.
#include "x_activation.h"

namespace qb::test {

// XOpenDisplay with nullptr connects to the display named by the DISPLAY environment variable; on
// failure m_display stays null and the destructor skips the close.
TestDisplay::TestDisplay() : m_display(XOpenDisplay(nullptr)) {}

TestDisplay::~TestDisplay()
{
    if (m_display) {
        XCloseDisplay(m_display);
    }
}

unsigned long TestDisplay::activeWindow() const
{
    // Reads the root window's _NET_ACTIVE_WINDOW property, asking for one item of type WINDOW; 0
    // comes back when the property is missing, of another type or empty.
    const Atom active = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    unsigned long window = 0;
    if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), active, 0, 1, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
        if (count == 1) {
            // Xlib hands format-32 data as an array of long, so the item is read as a Window, not
            // as a 32-bit int.
            window = *reinterpret_cast<Window*>(data);
        }
        XFree(data);
    }
    return window;
}

void TestDisplay::activate(unsigned long window) const
{
    requestActivation(m_display, window);
}

namespace {

// The window's parent, or None at the root.
Window parentOf(Display* display, Window window)
{
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    // XQueryTree fails for a window that no longer exists; None then ends the caller's walk up the
    // tree.
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) {
        return None;
    }
    if (children) {
        XFree(children);
    }
    // A top-level window's parent is the root, so reporting None there makes the walks below stop
    // before the root itself is tested.
    return parent == root ? None : parent;
}

} // namespace

unsigned long TestDisplay::clientWindowOf(unsigned long window) const
{
    // Walks from the window up through its ancestors and returns the first one carrying WM_STATE;
    // asking for zero length only tells through type whether the property exists. If none has it,
    // the window itself is returned.
    const Atom wmState = XInternAtom(m_display, "WM_STATE", False);
    for (Window current = window; current != None; current = parentOf(m_display, current)) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, current, wmState, 0, 0, False, AnyPropertyType, &type, &format,
                               &count, &after, &data) == Success) {
            if (data) {
                XFree(data);
            }
            // A missing property still gives Success, with type None, so the type and not the
            // return code tells presence.
            if (type != None) {
                return current;
            }
        }
    }
    return window;
}

bool TestDisplay::focusWithin(unsigned long window) const
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    // Walking up from the focused window makes focus on a child, such as a text field inside a
    // frame, count; None and PointerRoot count as outside every window.
    for (Window current = focus; current != None && current != PointerRoot;
         current = parentOf(m_display, current)) {
        if (current == window) {
            return true;
        }
    }
    return false;
}

namespace {

// The core keyboard mapping from the lowest keycode up, keysymsPerKeycode entries per keycode.
std::vector<unsigned long> keyboardMapping(Display* display, int& keysymsPerKeycode)
{
    int minKeycode = 0;
    int maxKeycode = 0;
    XDisplayKeycodes(display, &minKeycode, &maxKeycode);
    // The result is flat, keysymsPerKeycode entries per keycode: keycodes 8 to 255 with 7 per
    // keycode give 248 × 7 = 1736 entries, copied before the Xlib buffer is freed.
    KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(minKeycode), maxKeycode - minKeycode + 1,
                                       &keysymsPerKeycode);
    std::vector<unsigned long> out(syms, syms + (maxKeycode - minKeycode + 1) * keysymsPerKeycode);
    XFree(syms);
    return out;
}

} // namespace

std::vector<unsigned long> TestDisplay::coreKeymap() const
{
    int per = 0;
    return keyboardMapping(m_display, per);
}

int TestDisplay::keycodesWithoutSymbols() const
{
    int per = 0;
    const std::vector<unsigned long> syms = keyboardMapping(m_display, per);
    int count = 0;
    // Counts keycodes whose every keysym is NoSymbol; per > 0 guards the division when the server
    // reported no keysyms.
    for (size_t kc = 0; per > 0 && kc < syms.size() / per; ++kc) {
        bool empty = true;
        for (int i = 0; i < per; ++i) {
            empty = empty && syms[kc * per + i] == NoSymbol;
        }
        count += empty ? 1 : 0;
    }
    return count;
}

std::vector<int> TestDisplay::keysDown() const
{
    // XQueryKeymap fills 32 bytes, one bit per keycode 0 to 255, lowest bit first in each byte:
    // keycode 38 is byte 4, bit 6.
    char keys[32] = {};
    XQueryKeymap(m_display, keys);
    std::vector<int> down;
    for (int kc = 0; kc < 256; ++kc) {
        if (keys[kc / 8] & (1 << (kc % 8))) {
            down.push_back(kc);
        }
    }
    return down;
}

int TestDisplay::lockedGroup() const
{
    XkbStateRec state{};
    XkbGetState(m_display, XkbUseCoreKbd, &state);
    return state.locked_group;
}

bool TestDisplay::capsLocked() const
{
    XkbStateRec state{};
    XkbGetState(m_display, XkbUseCoreKbd, &state);
    // Caps Lock is read as the Lock modifier being locked, not as the key being held.
    return state.locked_mods & LockMask;
}

void TestDisplay::lockGroup(int group) const
{
    XkbLockGroup(m_display, XkbUseCoreKbd, static_cast<unsigned int>(group));
    // XSync waits until the server has handled the request, so a state read right after sees the
    // change.
    XSync(m_display, False);
}

void TestDisplay::setCapsLock(bool on) const
{
    XkbLockModifiers(m_display, XkbUseCoreKbd, LockMask, on ? LockMask : 0);
    XSync(m_display, False);
}

void TestDisplay::setKey(unsigned long keysym, bool down) const
{
    // The keycode is whichever one XKeysymToKeycode finds for the keysym in the current mapping.
    XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, keysym), down ? True : False, CurrentTime);
    XSync(m_display, False);
}

bool TestDisplay::setLayouts(const QString& layouts) const
{
    // Caps Lock and the group are reset before the new layouts load; setxkbmap runs as a separate
    // client and only its exit code 0 counts as success.
    setCapsLock(false);
    lockGroup(0);
    return QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layouts}) == 0;
}

Sink::Sink(const QString& title)
{
    // Without the temporary folder there is no file for the sink to write into; m_window stays 0
    // and started() reports false.
    if (!m_dir.isValid()) {
        return;
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(QB_TEXT_SINK), {m_dir.filePath(QStringLiteral("text")), title});
    if (!waitUntil([this] { return m_process.canReadLine(); }, 10000)) {
        return;
    }
    const QByteArray line = m_process.readLine().trimmed();
    // The sink's first line must be "ready " and the decimal window id: "ready 4194307" gives
    // 4194307, while anything else, or a non-number after it, leaves 0.
    if (line.startsWith("ready ")) {
        m_window = line.mid(6).toULong();
    }
}

Sink::~Sink()
{
    if (m_process.state() != QProcess::NotRunning) {
        // Closing the child's input asks it to exit; kill follows only if it still runs after 3 s.
        m_process.closeWriteChannel();
        if (!waitUntil([this] { return m_process.state() == QProcess::NotRunning; }, 3000)) {
            m_process.kill();
            m_process.waitForFinished(1000);
        }
    }
}

bool Sink::command(const QByteArray& command)
{
    // One command line gets one answer line; any answer but "ok", or none in time, gives false.
    m_process.write(command + '\n');
    if (!waitUntil([this] { return m_process.canReadLine(); })) {
        return false;
    }
    return m_process.readLine().trimmed() == "ok";
}

QString Sink::text() const
{
    QFile file(m_dir.filePath(QStringLiteral("text")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString Sink::hint() const
{
    QFile file(m_dir.filePath(QStringLiteral("text.hint")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool Sink::waitForText(const QString& expected, int boundMs) const
{
    // Rereads the file on every poll, so it succeeds the moment the content matches exactly,
    // including the empty string after a clear.
    return waitUntil([&] { return text() == expected; }, boundMs);
}

bool Sink::focus(const TestDisplay& display)
{
    // Window ids are reused: a sink may carry the id of one that just closed.
    display.activate(m_window);
    if (!waitUntil([&] { return display.activeWindow() == m_window; })) {
        return false;
    }
    // The window manager's word is not enough: the text field itself must have the focus.
    auto focused = [this] {
        // Each try writes one query and reads one answer, keeping questions and answers paired.
        m_process.write("focused?\n");
        return waitUntil([this] { return m_process.canReadLine(); }) &&
               m_process.readLine().trimmed() == "yes";
    };
    // If two seconds pass without the field reporting focus, activation is requested again; the
    // comma operator runs it before the second wait.
    return waitUntil(focused, 2000) || (display.activate(m_window), waitUntil(focused));
}

ClipboardOwner::ClipboardOwner(const QString& text)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A null text selects "own"; any other text, even an empty one, is sent as plain text with
    // "take".
    m_process.start(QStringLiteral(QB_CLIPBOARD_TOOL), text.isNull()
                                                           ? QStringList{QStringLiteral("own")}
                                                           : QStringList{QStringLiteral("take"), text});
    // started() is true only when the tool's first line is "ready" within 10 s.
    m_started = waitUntil([this] { return m_process.canReadLine(); }, 10000) &&
                m_process.readLine().trimmed() == "ready";
}

ClipboardOwner::~ClipboardOwner()
{
    m_process.closeWriteChannel();
    if (!waitUntil([this] { return m_process.state() == QProcess::NotRunning; }, 3000)) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

QStringList dumpClipboard()
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(QB_CLIPBOARD_TOOL), {QStringLiteral("dump")});
    // The event loop keeps turning: the clipboard may be ours, served from here.
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, 10000)) {
        process.kill();
        process.waitForFinished(1000);
        // A timeout gives a one-line list that matches no expected dump, so a comparison fails
        // with a readable value.
        return {QStringLiteral("<dump timed out>")};
    }
    // Empty lines, including the one after the final newline, are dropped.
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QByteArray clipboardFormat(const QStringList& dump, const QString& format)
{
    for (const QString& line : dump) {
        // Each line splits at its first tab, the format name before it and base64 after; the first
        // matching line wins.
        if (line.section(QLatin1Char('\t'), 0, 0) == format) {
            return QByteArray::fromBase64(line.section(QLatin1Char('\t'), 1).toLatin1());
        }
    }
    // A marker rather than an empty array, so a test expecting empty data still notices the format
    // is absent.
    return QByteArrayLiteral("<missing>");
}

} // namespace qb::test
