#pragma once

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qb {

// The keysyms to press for a text: "\n", "\r\n" and "\r" become Return, "\t" Tab; other control
// characters and unpaired surrogates are dropped, as no key should be sent for them.
std::vector<KeySym> keysymsForText(const std::u16string& text);

// How to produce one keysym: the key, the group that must be active (-1 for any) and the
// modifiers its level needs.
struct KeyStroke
{
    KeyCode keycode = 0;
    int group = -1;
    unsigned int mods = 0;
};

// A snapshot of the live XKB keymap: which key, group and level produce each keysym, which
// keycodes carry no symbols at all (free for remapping) and which key sets each modifier.
class X11Keymap
{
public:
    static std::optional<X11Keymap> read(Display* display);

    // The cheapest way to produce the keysym, preferring what needs no group change from the
    // effective group.
    std::optional<KeyStroke> find(KeySym keysym, int effectiveGroup) const;
    const std::vector<KeyCode>& spareKeycodes() const { return m_spare; }
    // The key that sets the modifier bit, 0 when none can be pressed without locking anything.
    KeyCode modifierKey(unsigned int modBit) const;
    // Every key bound to a modifier (to see whether the user still holds one).
    const std::vector<KeyCode>& modifierKeys() const { return m_modifierKeys; }
    // The first keysym of the key's first group, NoSymbol for a key without symbols.
    KeySym baseKeysym(KeyCode keycode) const { return m_baseKeysym[keycode]; }
    // The keysyms of the key's first group by level, empty for a key without symbols.
    const std::vector<KeySym>& levelKeysyms(KeyCode keycode) const { return m_levelKeysyms[keycode]; }

    // How a spare keycode can carry several keysyms: a key type of this keymap and the modifiers
    // that select each of its levels, at most four (plain, Shift, third level, third level with
    // Shift in the common layouts). Every modifier listed can be pressed, and none locks.
    struct RemapLevel
    {
        int level = 0;
        unsigned int mods = 0;
    };
    struct RemapType
    {
        int typeIndex = XkbOneLevelIndex;
        int width = 1;
        std::vector<RemapLevel> levels = {RemapLevel{}};
    };
    const RemapType& remapType() const { return m_remapType; }

private:
    struct Candidate
    {
        KeyCode keycode;
        int group;
        int groupCount;
        unsigned char outOfRange;
        int redirectGroup;
        unsigned int mods;
        int level;
    };
    // The steps of read: the keys behind each modifier bit (marked in inModmap), the keysyms of
    // every key with the modifiers that reach them (and the spare keycodes), the spare keycodes in
    // long runs first, and the levels no pressable modifiers reach dropped.
    void readModifiers(Display* display, const XModifierKeymap& modmap, std::vector<bool>& inModmap);
    void readKeys(XkbDescPtr xkb, const std::vector<bool>& inModmap, int minKeycode, int maxKeycode);
    void readKeyLevels(XkbDescPtr xkb, int kc, int groups);
    void orderSpareByRuns();
    void dropUnpressable();

    std::multimap<KeySym, Candidate> m_byKeysym;
    std::vector<KeyCode> m_spare;
    std::vector<KeyCode> m_modifierKeys;
    KeyCode m_modifierKeyByBit[8] = {};
    std::vector<KeySym> m_baseKeysym = std::vector<KeySym>(256, NoSymbol);
    std::vector<std::vector<KeySym>> m_levelKeysyms = std::vector<std::vector<KeySym>>(256);
    RemapType m_remapType;
};

} // namespace qb
