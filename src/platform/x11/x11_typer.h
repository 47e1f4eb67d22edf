#pragma once

#include "platform/x11/x11_keymap.h"

#include <X11/Xlib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace qb {

// Sends keystrokes with XTest on its own X connection and worker thread, so that typing never
// blocks the user-interface thread. Jobs run one after another in the order they were given.
class X11Typer
{
public:
    // Reports the outcome on the worker thread.
    using Report = std::function<void(bool ok)>;

    // Opens the display and checks for XTest and XKB; nullptr and a reason on failure.
    static std::unique_ptr<X11Typer> open(const std::string& displayName, std::string& error);
    ~X11Typer();

    // ownWindows: the program's own top-level windows, which must never receive the keys.
    void typeText(std::vector<KeySym> keysyms, int delayMs, std::vector<Window> ownWindows, Report report);
    // Ctrl plus the key of a Latin letter, found through the live keymap.
    void sendControlShortcut(KeySym letter, std::vector<Window> ownWindows, Report report);
    // The key of the keysym with the modifiers held, each given by its index in the modifier map
    // (ShiftMapIndex, ControlMapIndex, ...). The key itself must need no modifier of its own.
    void sendShortcut(std::vector<unsigned int> modifiers, KeySym key, std::vector<Window> ownWindows,
                      Report report);

    // A remapped spare keycode keeps its keysym at least this long after its last use: targets
    // that read the mapping late would otherwise see the next keysym instead.
    static constexpr std::chrono::milliseconds kRemapGrace{400};
    // The wait between a remap and the first key on a remapped keycode. The server sends the
    // mapping change to every client ahead of the keys that follow it, and targets read it in
    // that order: typing right away was exact in every trial, also on a busy machine.
    static constexpr std::chrono::milliseconds kRemapSettle{0};
    static constexpr std::chrono::milliseconds kModifierReleaseWait{1000};
    // How far typing with a delay may fall behind its pace and still catch up.
    static constexpr std::chrono::milliseconds kPaceCatchUp{100};

private:
    struct Job
    {
        std::vector<KeySym> keysyms;
        int delayMs = 0;
        bool shortcut = false;
        std::vector<Window> ownWindows;
        // A shortcut's modifiers, as indices in the modifier map.
        std::vector<unsigned int> modifiers;
        Report report;
    };
    // A spare keycode given keysyms of ours: one per level of the keymap's remap type, filled in
    // level order.
    struct Remap
    {
        std::vector<KeySym> keysyms;
        std::chrono::steady_clock::time_point lastUse;
    };
    struct RemapSlot
    {
        KeyCode keycode = 0;
        size_t level = 0;
    };
    // A run of keysyms whose missing ones fit on the spare keycodes that are free now, from a
    // start position to end, and the keycodes whose keysyms the run changes.
    struct Batch
    {
        size_t end = 0;
        std::vector<KeyCode> changed;
    };
    class Session;
    struct Typing;

    explicit X11Typer(Display* display);
    void enqueue(Job job);
    void run();
    bool execute(const Job& job);
    bool typeKeysyms(Session& session, const X11Keymap& keymap, const std::vector<KeySym>& keysyms,
                     int delayMs, Window target, bool plainLevelOnly);
    // The keycodes free for remapping: the keymap's spare ones and those remapped already.
    std::vector<KeyCode> spareKeycodes(const X11Keymap& keymap) const;
    // Where the keysym is remapped on one of the first levels of a spare keycode.
    std::optional<RemapSlot> remappedSlot(KeySym keysym, size_t levels) const;
    // A spare keycode neither pinned nor remapped, else the remapped one used longest ago whose
    // grace period is over; 0 if none.
    KeyCode pickSpare(const std::vector<KeyCode>& spare, const std::set<KeyCode>& pinned,
                      std::chrono::steady_clock::time_point now) const;
    Batch planBatch(const Typing& typing, size_t pos);
    // When enough remapped keycodes are past their grace period for the missing keysyms from pos.
    std::chrono::steady_clock::time_point nextReusable(const Typing& typing, size_t pos) const;
    bool remapBatch(Typing& typing, const Batch& batch);
    bool sendKeysyms(Typing& typing, size_t from, size_t to);
    // Whether keys may still go out: the focus has not left the target and it is still the active
    // window. Says why in the log when not.
    bool targetStillActive(Typing& typing);
    // Types the keysym on its remapped keycode, once that remap has settled, or on the layout's
    // key; a keysym on neither is dropped. False when told to stop while waiting.
    bool tapKeysym(Typing& typing, KeySym keysym);
    // Sleeps until the next key is due at the typing's pace; false when told to stop meanwhile.
    bool waitForNextKey(Typing& typing);
    // Sleeps until then; false when the typer is told to stop meanwhile.
    bool waitUntil(std::chrono::steady_clock::time_point until);
    bool waitForModifiersReleased(const X11Keymap& keymap);
    Window activeWindow();
    Window focusWindow();
    // Whether the keyboard focus is on the window or inside it.
    bool focusWithin(Window window);
    bool isOwnWindow(Window window, const std::vector<Window>& own);
    void forgetStaleRemaps(const X11Keymap& keymap);
    // Whether the keycode still carries exactly the keysyms we gave it.
    bool holdsRemap(const X11Keymap& keymap, KeyCode keycode, const Remap& remap) const;
    // Gives each keycode the keysyms at the remap type's levels; no keysyms clears the keycode.
    void setKeycodes(const X11Keymap::RemapType& type,
                     const std::vector<std::pair<KeyCode, std::vector<KeySym>>>& keys);
    void restoreRemaps(bool all);
    bool stopping();
    // Waits for the server to handle everything sent, and reads (and drops) the events that came.
    void sync();
    // Reads the events the server has sent already, without asking it for more.
    void readSentEvents();
    void handleEvent(const XEvent& event);

    Display* m_display;
    Atom m_netActiveWindow;
    Atom m_netWmPid;
    Atom m_wmState;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stop = false;

    // Worker thread only.
    std::map<KeyCode, Remap> m_remaps;
    bool m_watchesActiveWindow = false;
    bool m_activeMayHaveChanged = false;
    // The window the current job types into, whose focus events we take.
    Window m_target = None;
    bool m_focusMayHaveLeft = false;

    std::thread m_thread;
};

} // namespace qb
