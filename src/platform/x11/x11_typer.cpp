#include "utils/log.h"

#include "platform/x11/x11_properties.h"
#include "platform/x11/x11_typer.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <unistd.h>

namespace qb {

namespace {

using Clock = std::chrono::steady_clock;

// The default Xlib error handler ends the process, which a window closing at the wrong
// moment would trigger.
int logXError(Display* display, XErrorEvent* event)
{
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    qbWarning(lcPlatform) << "X error " << int(event->error_code) << " (" << text << ") on request "
                          << int(event->request_code) << "." << int(event->minor_code);
    return 0;
}

void installErrorHandler()
{
    static std::once_flag once;
    std::call_once(once, [] { XSetErrorHandler(logXError); });
}

} // namespace

// Everything one job changes on the keyboard, undone when the job ends however it ends: keys
// still down are released, the group the user had is locked again, and so is Caps Lock.
class X11Typer::Session
{
public:
    explicit Session(X11Typer& typer) : m_typer(typer), m_display(typer.m_display) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void begin()
    {
        XkbStateRec state{};
        XkbGetState(m_display, XkbUseCoreKbd, &state);
        m_lockedGroup = state.locked_group;
        m_group = state.group;
        if (state.locked_mods & LockMask) {
            XkbLockModifiers(m_display, XkbUseCoreKbd, LockMask, 0);
            m_capsWasLocked = true;
            sync();
        }
    }

    ~Session()
    {
        for (size_t i = m_pressed.size(); i-- > 0;) {
            XTestFakeKeyEvent(m_display, m_pressed[i], False, CurrentTime);
            sync();
        }
        if (m_groupChanged) {
            XkbLockGroup(m_display, XkbUseCoreKbd, static_cast<unsigned int>(m_lockedGroup));
        }
        if (m_capsWasLocked) {
            XkbLockModifiers(m_display, XkbUseCoreKbd, LockMask, LockMask);
        }
        sync();
    }

    int group() const { return m_group; }

    void tap(const KeyStroke& stroke, const X11Keymap& keymap)
    {
        if (stroke.group >= 0 && stroke.group != m_group) {
            XkbLockGroup(m_display, XkbUseCoreKbd, static_cast<unsigned int>(stroke.group));
            sync();
            m_group = stroke.group;
            m_groupChanged = true;
        }
        std::vector<KeyCode> mods;
        for (unsigned int bit = 0; bit < 8; ++bit) {
            if (stroke.mods & (1u << bit)) {
                mods.push_back(keymap.modifierKey(bit));
            }
        }
        // The server handles one client's requests in order, so the events of one keystroke
        // can go out together; the sync at its end keeps the next keystroke behind it.
        for (KeyCode kc : mods) {
            press(kc, false);
        }
        press(stroke.keycode, false);
        release(stroke.keycode, false);
        for (size_t i = mods.size(); i-- > 0;) {
            release(mods[i], false);
        }
        sync();
    }

    void press(KeyCode kc, bool syncNow = true)
    {
        XTestFakeKeyEvent(m_display, kc, True, CurrentTime);
        m_pressed.push_back(kc);
        if (syncNow) {
            sync();
        }
    }

    void release(KeyCode kc, bool syncNow = true)
    {
        XTestFakeKeyEvent(m_display, kc, False, CurrentTime);
        m_pressed.erase(std::find(m_pressed.begin(), m_pressed.end(), kc));
        if (syncNow) {
            sync();
        }
    }

private:
    void sync() { m_typer.sync(); }

    X11Typer& m_typer;
    Display* m_display;
    std::vector<KeyCode> m_pressed;
    int m_lockedGroup = 0;
    int m_group = 0;
    bool m_groupChanged = false;
    bool m_capsWasLocked = false;
};

// One text being typed: its keyboard session, the layout read at the job's start, the keycodes
// that are ours to remap, and when each keycode remapped for this text may be typed.
struct X11Typer::Typing
{
    Session& session;
    const X11Keymap& keymap;
    const std::vector<KeySym>& keysyms;
    int delayMs;
    Window target;
    std::vector<KeyCode> spare;
    // Clients need a moment to pick up a new mapping. Keys of the layout are typed meanwhile, so
    // the first character is not held back.
    std::map<KeyCode, Clock::time_point> readyAt;
    // When the next character is due at the job's delay.
    Clock::time_point nextKeyAt = Clock::now();
    // The levels of a spare keycode this text may use: a shortcut's letter must need no
    // modifier of its own, or Ctrl+Z would go out as Ctrl+Shift+Z.
    size_t levels = 1;

    // A keysym on one of the keycodes we remap is not a key of the layout: the keymap read at
    // the start may show a keysym there that this job has since replaced.
    std::optional<KeyStroke> layoutStroke(KeySym keysym) const
    {
        auto stroke = keymap.find(keysym, session.group());
        if (stroke && std::find(spare.begin(), spare.end(), stroke->keycode) != spare.end()) {
            return std::nullopt;
        }
        return stroke;
    }
    bool onLayout(KeySym keysym) const { return layoutStroke(keysym).has_value(); }
};

std::unique_ptr<X11Typer> X11Typer::open(const std::string& displayName, std::string& error)
{
    installErrorHandler();
    Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display) {
        error = "cannot open the X display \"" + displayName + "\"";
        return nullptr;
    }
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(display);
        error = "the X server \"" + displayName + "\" has no XTest extension, which typing needs";
        return nullptr;
    }
    int opcode = 0;
    int xkbMajor = XkbMajorVersion;
    int xkbMinor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &eventBase, &errorBase, &xkbMajor, &xkbMinor)) {
        XCloseDisplay(display);
        error = "the X server \"" + displayName + "\" has no XKEYBOARD extension, which typing needs";
        return nullptr;
    }
    if (!X11Keymap::read(display)) {
        XCloseDisplay(display);
        error = "cannot read the keyboard mapping of the X display \"" + displayName + "\"";
        return nullptr;
    }
    return std::unique_ptr<X11Typer>(new X11Typer(display));
}

X11Typer::X11Typer(Display* display)
    : m_display(display), m_netActiveWindow(XInternAtom(display, "_NET_ACTIVE_WINDOW", False)),
      m_netWmPid(XInternAtom(display, "_NET_WM_PID", False)),
      m_wmState(XInternAtom(display, "WM_STATE", False))
{
    // A change of the active window then arrives as an event with the replies we read anyway,
    // instead of a question to the server before every key.
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
    m_thread = std::thread([this] { run(); });
}

X11Typer::~X11Typer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
    XCloseDisplay(m_display);
}

void X11Typer::typeText(std::vector<KeySym> keysyms, int delayMs, std::vector<Window> ownWindows,
                        Report report)
{
    enqueue(
        Job{std::move(keysyms), std::max(0, delayMs), false, std::move(ownWindows), {}, std::move(report)});
}

void X11Typer::sendControlShortcut(KeySym letter, std::vector<Window> ownWindows, Report report)
{
    sendShortcut({ControlMapIndex}, letter, std::move(ownWindows), std::move(report));
}

void X11Typer::sendShortcut(std::vector<unsigned int> modifiers, KeySym key, std::vector<Window> ownWindows,
                            Report report)
{
    enqueue(Job{{key}, 0, true, std::move(ownWindows), std::move(modifiers), std::move(report)});
}

void X11Typer::enqueue(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_stop) {
            m_jobs.push_back(std::move(job));
            m_wake.notify_all();
            return;
        }
    }
    job.report(false);
}

void X11Typer::sync()
{
    XSync(m_display, False);
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        handleEvent(event);
    }
}

void X11Typer::readSentEvents()
{
    while (XEventsQueued(m_display, QueuedAfterReading) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        handleEvent(event);
    }
}

void X11Typer::handleEvent(const XEvent& event)
{
    if (event.type == PropertyNotify && event.xproperty.atom == m_netActiveWindow) {
        m_activeMayHaveChanged = true;
    } else if (event.type == FocusOut && event.xfocus.window == m_target &&
               event.xfocus.detail != NotifyInferior &&
               (event.xfocus.mode == NotifyNormal || event.xfocus.mode == NotifyWhileGrabbed)) {
        m_focusMayHaveLeft = true;
    }
}

bool X11Typer::stopping()
{
    std::lock_guard lock(m_mutex);
    return m_stop;
}

void X11Typer::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        if (m_jobs.empty()) {
            if (m_remaps.empty()) {
                m_wake.wait(lock);
            } else {
                Clock::time_point latest{};
                for (const auto& [kc, remap] : m_remaps) {
                    latest = std::max(latest, remap.lastUse);
                }
                // Idle: give the spare keycodes back once their grace period is over.
                if (m_wake.wait_until(lock, latest + kRemapGrace) == std::cv_status::timeout &&
                    m_jobs.empty()) {
                    lock.unlock();
                    restoreRemaps(false);
                    lock.lock();
                }
            }
            continue;
        }
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        bool ok = false;
        try {
            ok = execute(job);
        } catch (const std::exception& e) {
            qbWarning(lcPlatform) << "Typing failed: " << logText(e);
        }
        job.report(ok);
        lock.lock();
    }
    std::deque<Job> left = std::move(m_jobs);
    lock.unlock();
    for (Job& job : left) {
        job.report(false);
    }
    restoreRemaps(true);
}

bool X11Typer::execute(const Job& job)
{
    std::optional<X11Keymap> keymap = X11Keymap::read(m_display);
    if (!keymap) {
        qbWarning(lcPlatform) << "Cannot read the keyboard mapping";
        return false;
    }
    forgetStaleRemaps(*keymap);
    if (!waitForModifiersReleased(*keymap)) {
        qbWarning(lcPlatform) << "A modifier key is still held; nothing typed";
        return false;
    }
    sync();
    m_activeMayHaveChanged = false;
    const Window target = activeWindow();
    if (isOwnWindow(target, job.ownWindows) || isOwnWindow(focusWindow(), job.ownWindows)) {
        qbWarning(lcPlatform) << "The focused window is our own; nothing typed";
        return false;
    }

    // The window manager moves the focus first and names the new active window a moment later;
    // under load keys sent in between went to the other window. The target's own focus events
    // tell at once.
    struct FocusWatch
    {
        X11Typer& typer;
        Window window;
        FocusWatch(X11Typer& t, Window w) : typer(t), window(w)
        {
            if (window != None && window != DefaultRootWindow(typer.m_display)) {
                XSelectInput(typer.m_display, window, FocusChangeMask);
                typer.m_target = window;
            }
            typer.m_focusMayHaveLeft = false;
        }
        FocusWatch(const FocusWatch&) = delete;
        FocusWatch& operator=(const FocusWatch&) = delete;
        ~FocusWatch()
        {
            if (typer.m_target != None) {
                XSelectInput(typer.m_display, typer.m_target, NoEventMask);
                typer.m_target = None;
            }
        }
    } focusWatch(*this, target);

    Session session(*this);
    session.begin();
    if (!job.shortcut) {
        return typeKeysyms(session, *keymap, job.keysyms, job.delayMs, target, false);
    }

    std::vector<KeyCode> held;
    for (const unsigned int modifier : job.modifiers) {
        const KeyCode key = keymap->modifierKey(modifier);
        if (key == 0) {
            qbWarning(lcPlatform) << "No key for modifier " << modifier << " in the keymap";
            return false;
        }
        held.push_back(key);
    }
    for (const KeyCode key : held) {
        session.press(key);
    }
    const bool ok = typeKeysyms(session, *keymap, job.keysyms, 0, target, true);
    std::reverse(held.begin(), held.end());
    for (const KeyCode key : held) {
        session.release(key);
    }
    return ok;
}

bool X11Typer::typeKeysyms(Session& session, const X11Keymap& keymap, const std::vector<KeySym>& keysyms,
                           int delayMs, Window target, bool plainLevelOnly)
{
    Typing typing{session, keymap, keysyms, delayMs, target, spareKeycodes(keymap), {}};
    typing.levels = plainLevelOnly ? 1 : keymap.remapType().levels.size();
    const bool needsSpare = std::any_of(keysyms.begin(), keysyms.end(), [&](KeySym ks) {
        return !typing.onLayout(ks) && !remappedSlot(ks, typing.levels);
    });
    if (needsSpare && typing.spare.empty()) {
        qbWarning(lcPlatform) << "No spare keycode for characters missing from the keymap";
        return false;
    }

    size_t pos = 0;
    while (pos < keysyms.size()) {
        const Batch batch = planBatch(typing, pos);
        if (batch.end == pos) {
            // Every spare keycode is still within its grace period.
            if (!waitUntil(nextReusable(typing, pos))) {
                return false;
            }
            continue;
        }
        if (!remapBatch(typing, batch) || !sendKeysyms(typing, pos, batch.end)) {
            return false;
        }
        pos = batch.end;
    }
    return true;
}

std::vector<KeyCode> X11Typer::spareKeycodes(const X11Keymap& keymap) const
{
    std::vector<KeyCode> spare = keymap.spareKeycodes();
    for (const auto& [kc, remap] : m_remaps) {
        if (std::find(spare.begin(), spare.end(), kc) == spare.end()) {
            spare.push_back(kc);
        }
    }
    return spare;
}

std::optional<X11Typer::RemapSlot> X11Typer::remappedSlot(KeySym keysym, size_t levels) const
{
    for (const auto& [kc, remap] : m_remaps) {
        for (size_t level = 0; level < remap.keysyms.size() && level < levels; ++level) {
            if (remap.keysyms[level] == keysym) {
                return RemapSlot{kc, level};
            }
        }
    }
    return std::nullopt;
}

KeyCode X11Typer::pickSpare(const std::vector<KeyCode>& spare, const std::set<KeyCode>& pinned,
                            Clock::time_point now) const
{
    for (KeyCode kc : spare) {
        if (!pinned.count(kc) && !m_remaps.count(kc)) {
            return kc;
        }
    }
    // Reuse the keycode whose keysyms were typed longest ago, once no target can still be
    // reading an old key event against the mapping it is about to lose.
    KeyCode pick = 0;
    Clock::time_point oldest = Clock::time_point::max();
    for (KeyCode kc : spare) {
        auto it = m_remaps.find(kc);
        if (!pinned.count(kc) && it != m_remaps.end() && it->second.lastUse < oldest &&
            it->second.lastUse + kRemapGrace <= now) {
            oldest = it->second.lastUse;
            pick = kc;
        }
    }
    return pick;
}

// The longest run from pos whose missing keysyms fit, now, on free levels of keycodes already
// ours, on unused spare keycodes and on remapped ones past their grace period. Each keycode is
// filled level by level, so that its keysyms are typed close together and it becomes reusable
// early. A keysym is recorded as remapped as soon as it is placed, so the same keysym further on
// takes it too.
X11Typer::Batch X11Typer::planBatch(const Typing& typing, size_t pos)
{
    const size_t levels = typing.levels;
    const Clock::time_point now = Clock::now();
    // Keycodes the batch types or changes: none of them may be given to other keysyms.
    std::set<KeyCode> pinned;
    Batch batch;
    auto change = [&](KeyCode kc) {
        pinned.insert(kc);
        if (std::find(batch.changed.begin(), batch.changed.end(), kc) == batch.changed.end()) {
            batch.changed.push_back(kc);
        }
    };
    for (batch.end = pos; batch.end < typing.keysyms.size(); ++batch.end) {
        const KeySym ks = typing.keysyms[batch.end];
        if (typing.onLayout(ks)) {
            continue;
        }
        if (const auto slot = remappedSlot(ks, levels)) {
            pinned.insert(slot->keycode);
            continue;
        }
        // A free level of a keycode already ours: the keysyms it carries stay where they are.
        auto open = std::find_if(m_remaps.begin(), m_remaps.end(), [&](const auto& entry) {
            return entry.second.keysyms.size() < levels &&
                   std::find(typing.spare.begin(), typing.spare.end(), entry.first) != typing.spare.end();
        });
        if (open != m_remaps.end()) {
            open->second.keysyms.push_back(ks);
            change(open->first);
            continue;
        }
        const KeyCode pick = pickSpare(typing.spare, pinned, now);
        if (!pick) {
            break;
        }
        auto it = m_remaps.find(pick);
        const Clock::time_point lastUse = it != m_remaps.end() ? it->second.lastUse : Clock::time_point{};
        m_remaps[pick] = Remap{{ks}, lastUse};
        change(pick);
    }
    return batch;
}

Clock::time_point X11Typer::nextReusable(const Typing& typing, size_t pos) const
{
    // Waiting for a single keycode would make many small remaps, each of which every client
    // answers by reloading the keymap: wait for as many as the rest of the text needs.
    std::set<KeySym> missing;
    const size_t levels = typing.levels;
    for (size_t i = pos; i < typing.keysyms.size() && missing.size() < typing.spare.size() * levels; ++i) {
        if (!typing.onLayout(typing.keysyms[i]) && !remappedSlot(typing.keysyms[i], levels)) {
            missing.insert(typing.keysyms[i]);
        }
    }
    std::vector<Clock::time_point> reusable;
    for (KeyCode kc : typing.spare) {
        if (auto it = m_remaps.find(kc); it != m_remaps.end()) {
            reusable.push_back(it->second.lastUse + kRemapGrace);
        }
    }
    if (reusable.empty()) {
        return Clock::now();
    }
    std::sort(reusable.begin(), reusable.end());
    const size_t wanted = std::clamp<size_t>((missing.size() + levels - 1) / levels, 1, reusable.size());
    return reusable[wanted - 1];
}

// Remaps the whole batch in one request.
bool X11Typer::remapBatch(Typing& typing, const Batch& batch)
{
    if (batch.changed.empty()) {
        return true;
    }
    std::vector<std::pair<KeyCode, std::vector<KeySym>>> keys;
    for (KeyCode kc : batch.changed) {
        keys.emplace_back(kc, m_remaps[kc].keysyms);
    }
    setKeycodes(typing.keymap.remapType(), keys);
    for (KeyCode kc : batch.changed) {
        m_remaps[kc].lastUse = Clock::now();
    }
    sync();
    const Clock::time_point ready = Clock::now() + kRemapSettle;
    for (KeyCode kc : batch.changed) {
        typing.readyAt[kc] = ready;
    }
    return true;
}

bool X11Typer::sendKeysyms(Typing& typing, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i) {
        if (stopping() || !targetStillActive(typing) || !tapKeysym(typing, typing.keysyms[i])) {
            return false;
        }
        if (typing.delayMs > 0 && i + 1 < typing.keysyms.size() && !waitForNextKey(typing)) {
            return false;
        }
    }
    return true;
}

bool X11Typer::targetStillActive(Typing& typing)
{
    readSentEvents();
    if (m_focusMayHaveLeft) {
        m_focusMayHaveLeft = false;
        if (!focusWithin(typing.target)) {
            qbWarning(lcPlatform) << "The keyboard focus left " << typing.target << "; typing stopped";
            return false;
        }
    }
    // Keys meant for one window must not land in another. With a window manager the root window's
    // property events (read with every sync) tell when to look again.
    if (!m_watchesActiveWindow || m_activeMayHaveChanged) {
        m_activeMayHaveChanged = false;
        if (const Window now = activeWindow(); now != typing.target) {
            qbWarning(lcPlatform) << "The active window changed from " << typing.target << " to " << now
                                  << "; typing stopped";
            return false;
        }
    }
    return true;
}

bool X11Typer::tapKeysym(Typing& typing, KeySym keysym)
{
    if (const auto slot = remappedSlot(keysym, typing.levels)) {
        const KeyCode kc = slot->keycode;
        if (auto ready = typing.readyAt.find(kc); ready != typing.readyAt.end()) {
            if (!waitUntil(ready->second)) {
                return false;
            }
            typing.readyAt.erase(ready);
        }
        const auto& levels = typing.keymap.remapType().levels;
        typing.session.tap(KeyStroke{kc, -1, levels[slot->level].mods}, typing.keymap);
        m_remaps[kc].lastUse = Clock::now();
    } else if (auto stroke = typing.layoutStroke(keysym)) {
        typing.session.tap(*stroke, typing.keymap);
    }
    return true;
}

bool X11Typer::waitForNextKey(Typing& typing)
{
    // Paced from the previous character's planned time, not from when its key went out, so that
    // the time each key takes and a late wake-up do not add up over the text. A key that is late
    // goes out at once; after a long wait (for spare keycodes, say) the pace starts afresh instead
    // of racing through the text to catch up.
    const auto delay = std::chrono::milliseconds(typing.delayMs);
    const Clock::time_point now = Clock::now();
    typing.nextKeyAt += delay;
    if (typing.nextKeyAt + kPaceCatchUp < now) {
        typing.nextKeyAt = now + delay;
    }
    return waitUntil(typing.nextKeyAt);
}

bool X11Typer::waitUntil(Clock::time_point until)
{
    while (Clock::now() < until) {
        if (stopping()) {
            return false;
        }
        std::this_thread::sleep_for(
            std::min<Clock::duration>(until - Clock::now(), std::chrono::milliseconds(20)));
    }
    return true;
}

bool X11Typer::waitForModifiersReleased(const X11Keymap& keymap)
{
    const Clock::time_point until = Clock::now() + kModifierReleaseWait;
    while (true) {
        char keys[32] = {};
        XQueryKeymap(m_display, keys);
        bool held = false;
        for (KeyCode kc : keymap.modifierKeys()) {
            if (keys[kc / 8] & (1 << (kc % 8))) {
                held = true;
            }
        }
        if (!held) {
            return true;
        }
        if (Clock::now() >= until || stopping()) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

Window X11Typer::activeWindow()
{
    const Window root = DefaultRootWindow(m_display);
    if (const std::optional<Window> active = readWindowProperty(m_display, root, m_netActiveWindow)) {
        m_watchesActiveWindow = true;
        return *active;
    }

    // Without a window manager: the focused window, walked up to the one that carries WM_STATE.
    // Focus changes send no event to us, so it is asked for before every key.
    m_watchesActiveWindow = false;
    Window window = focusWindow();
    while (window != None && window != PointerRoot && window != root) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* state = nullptr;
        if (XGetWindowProperty(m_display, window, m_wmState, 0, 0, False, AnyPropertyType, &type, &format,
                               &count, &after, &state) == Success) {
            if (state) {
                XFree(state);
            }
            if (type != None) {
                return window;
            }
        }
        Window rootReturn = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int childCount = 0;
        if (!XQueryTree(m_display, window, &rootReturn, &parent, &children, &childCount)) {
            break;
        }
        if (children) {
            XFree(children);
        }
        if (parent == rootReturn) {
            return window;
        }
        window = parent;
    }
    return window;
}

Window X11Typer::focusWindow()
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    return focus;
}

bool X11Typer::focusWithin(Window window)
{
    const Window root = DefaultRootWindow(m_display);
    for (Window current = focusWindow(); current != None && current != PointerRoot;) {
        if (current == window) {
            return true;
        }
        Window rootReturn = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int childCount = 0;
        if (current == root ||
            !XQueryTree(m_display, current, &rootReturn, &parent, &children, &childCount)) {
            return false;
        }
        if (children) {
            XFree(children);
        }
        current = parent;
    }
    return false;
}

bool X11Typer::isOwnWindow(Window window, const std::vector<Window>& own)
{
    if (window == None || window == PointerRoot) {
        return false;
    }
    if (std::find(own.begin(), own.end(), window) != own.end()) {
        return true;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool ours = false;
    if (XGetWindowProperty(m_display, window, m_netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        if (type == XA_CARDINAL && format == 32 && count == 1) {
            ours = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == getpid();
        }
        XFree(data);
    }
    return ours;
}

void X11Typer::forgetStaleRemaps(const X11Keymap& keymap)
{
    // A new layout (setxkbmap) replaces the whole keymap: those keycodes are no longer ours.
    for (auto it = m_remaps.begin(); it != m_remaps.end();) {
        it = holdsRemap(keymap, it->first, it->second) ? std::next(it) : m_remaps.erase(it);
    }
}

bool X11Typer::holdsRemap(const X11Keymap& keymap, KeyCode keycode, const Remap& remap) const
{
    const auto& levels = keymap.remapType().levels;
    const std::vector<KeySym>& held = keymap.levelKeysyms(keycode);
    std::vector<KeySym> expected;
    for (size_t i = 0; i < remap.keysyms.size() && i < levels.size(); ++i) {
        expected.resize(std::max<size_t>(expected.size(), levels[i].level + 1), NoSymbol);
        expected[levels[i].level] = remap.keysyms[i];
    }
    const size_t size = std::max(held.size(), expected.size());
    for (size_t i = 0; i < size; ++i) {
        if ((i < held.size() ? held[i] : NoSymbol) != (i < expected.size() ? expected[i] : NoSymbol)) {
            return false;
        }
    }
    return !expected.empty();
}

void X11Typer::setKeycodes(const X11Keymap::RemapType& type,
                           const std::vector<std::pair<KeyCode, std::vector<KeySym>>>& keys)
{
    if (keys.empty()) {
        return;
    }
    // One XKB request for the whole batch: every change makes each client (window managers
    // included) reload the keymap and grab its keys again, and spare keycodes lie scattered.
    XkbDescPtr xkb = XkbGetMap(m_display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (!xkb || !xkb->map) {
        if (xkb) {
            XkbFreeKeyboard(xkb, XkbAllComponentsMask, True);
        }
        return;
    }
    const bool typeFits =
        type.typeIndex < xkb->map->num_types && xkb->map->types[type.typeIndex].num_levels == type.width;
    KeyCode first = keys.front().first;
    KeyCode last = first;
    for (const auto& [kc, keysyms] : keys) {
        first = std::min(first, kc);
        last = std::max(last, kc);
        XkbSymMapPtr symMap = &xkb->map->key_sym_map[kc];
        if (keysyms.empty()) {
            XkbResizeKeySyms(xkb, kc, 0);
            symMap->kt_index[0] = XkbOneLevelIndex;
            symMap->group_info = XkbSetNumGroups(0, 0);
            symMap->width = 0;
            continue;
        }
        const bool levelled = typeFits && keysyms.size() <= type.levels.size();
        const int width = levelled ? type.width : 1;
        KeySym* syms = XkbResizeKeySyms(xkb, kc, width);
        if (!syms) {
            continue;
        }
        std::fill(syms, syms + width, NoSymbol);
        if (levelled) {
            for (size_t i = 0; i < keysyms.size(); ++i) {
                syms[type.levels[i].level] = keysyms[i];
            }
        } else {
            syms[0] = keysyms.front();
        }
        symMap->kt_index[0] = static_cast<unsigned char>(levelled ? type.typeIndex : XkbOneLevelIndex);
        symMap->group_info = XkbSetNumGroups(0, 1);
        symMap->width = static_cast<unsigned char>(width);
    }
    XkbMapChangesRec changes{};
    changes.changed = XkbKeySymsMask;
    changes.first_key_sym = first;
    changes.num_key_syms = static_cast<unsigned char>(last - first + 1);
    XkbChangeMap(m_display, xkb, &changes);
    XkbFreeKeyboard(xkb, XkbAllComponentsMask, True);
}

void X11Typer::restoreRemaps(bool all)
{
    if (m_remaps.empty()) {
        return;
    }
    const std::optional<X11Keymap> keymap = X11Keymap::read(m_display);
    const Clock::time_point now = Clock::now();
    std::vector<std::pair<KeyCode, std::vector<KeySym>>> cleared;
    for (auto it = m_remaps.begin(); it != m_remaps.end();) {
        if (!all && it->second.lastUse + kRemapGrace > now) {
            ++it;
            continue;
        }
        // Only a keycode that still holds our keysym is given back; a new layout owns the rest.
        if (keymap && holdsRemap(*keymap, it->first, it->second)) {
            cleared.emplace_back(it->first, std::vector<KeySym>{});
        }
        it = m_remaps.erase(it);
    }
    if (keymap) {
        setKeycodes(keymap->remapType(), cleared);
    }
    sync();
}

} // namespace qb
