/*
 * Turns UTF-16 text into keysyms and reads the server's XKB map into a lookup from keysym to the
 * key, group, level and modifiers that produce it. X11Keymap::read fetches the XKB map and the
 * core modifier mapping, then runs readModifiers, readKeys (which calls readKeyLevels for each
 * key), remapTypeFor, orderSpareByRuns and dropUnpressable in that order. readKeys needs the
 * inModmap marks from readModifiers to pick out spare keycodes, and both remapTypeFor and
 * dropUnpressable need m_modifierKeyByBit. find then chooses among the candidates for one keysym.
 */
#include "platform/x11/x11_keymap.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <bit>
#include <memory>

namespace qb {

// NOLINTNEXTLINE(readability-function-cognitive-complexity)
std::vector<KeySym> keysymsForText(const std::u16string& text)
{
    std::vector<KeySym> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // A high surrogate followed by a low one is combined into one code point. For example,
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                ++i;
            } else {
                // A lone high surrogate is skipped, and the unit after it is read again on the
                // next pass.
                continue;
            }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            continue;
        }
        if (cp == U'\r') {
            // "\r\n" is consumed as a single Return, so it does not give two.
            if (i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
            out.push_back(XK_Return);
            continue;
        }
        if (cp == U'\n') {
            out.push_back(XK_Return);
            continue;
        }
        if (cp == U'\t') {
            out.push_back(XK_Tab);
            continue;
        }
        // Drops the C0 controls, DEL and the C1 range 0x80 to 0x9F.
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
            continue;
        }
        const KeySym keysym = xkb_utf32_to_keysym(cp);
        // A code point for which xkb_utf32_to_keysym has no keysym produces no key.
        if (keysym != NoSymbol) {
            out.push_back(keysym);
        }
    }
    return out;
}

namespace {

struct XkbFree
{
    // The True also frees the description itself, not only its components.
    void operator()(XkbDescPtr desc) const { XkbFreeKeyboard(desc, XkbAllComponentsMask, True); }
};

struct ModmapFree
{
    void operator()(XModifierKeymap* map) const { XFreeModifiermap(map); }
};

bool isLockKeysym(KeySym keysym)
{
    // Keys with these base keysyms toggle a lock rather than hold a modifier, so readModifiers
    // never picks them to press a modifier bit.
    return keysym == XK_Caps_Lock || keysym == XK_Shift_Lock || keysym == XK_Num_Lock ||
           keysym == XK_ISO_Level3_Lock || keysym == XK_ISO_Level5_Lock || keysym == XK_Scroll_Lock;
}

// The group a key actually uses when the effective group lies beyond its own groups.
int groupForKey(int effectiveGroup, int groupCount, unsigned char outOfRange, int redirectGroup)
{
    // A key without groups gives -1, which never equals a candidate's group.
    if (groupCount <= 0) {
        return -1;
    }
    if (effectiveGroup < groupCount) {
        return effectiveGroup;
    }
    // For example, with effective group 2 on a key with 2 groups, clamping gives 1, redirecting to
    // 0 gives 0, and the default wrap gives 2 % 2 = 0.
    switch (outOfRange) {
    case XkbClampIntoRange:
        return groupCount - 1;
    case XkbRedirectIntoRange:
        return redirectGroup < groupCount ? redirectGroup : 0;
    default:
        return effectiveGroup % groupCount;
    }
}

// Whether every modifier the type reads has a key that presses it.
bool pressableType(const XkbKeyTypeRec& type, const KeyCode (&modifierKeyByBit)[8])
{
    for (int bit = 0; bit < 8; ++bit) {
        // The mask bits are the eight core modifiers, and a 0 in modifierKeyByBit means no
        // non-lock key sets that bit.
        if ((type.mods.mask & (1u << bit)) && modifierKeyByBit[bit] == 0) {
            return false;
        }
    }
    return true;
}

// The fewest modifiers that reach each level of the type, the first level with none; none at all
// when the type puts another level on no modifier, so that the key alone would not give the first.
std::optional<std::vector<std::optional<unsigned int>>> modifiersByLevel(const XkbKeyTypeRec& type)
{
    std::vector<std::optional<unsigned int>> mods(type.num_levels);
    // The first level needs no modifiers. Every other level stays empty until an active entry
    // reaches it.
    mods[0] = 0;
    for (int e = 0; e < type.map_count; ++e) {
        const XkbKTMapEntryRec& entry = type.map[e];
        if (!entry.active || entry.level >= type.num_levels) {
            continue;
        }
        // An entry that maps no modifiers to a higher level means the bare key never gives level
        // 0, so the whole type is rejected.
        if (entry.mods.mask == 0 && entry.level != 0) {
            return std::nullopt;
        }
        std::optional<unsigned int>& level = mods[entry.level];
        // The entry with the fewest modifier bits wins, and on a tie the earlier entry is kept.
        if (entry.mods.mask != 0 && (!level || std::popcount(entry.mods.mask) < std::popcount(*level))) {
            level = entry.mods.mask;
        }
    }
    return mods;
}

// The key type that puts the most keysyms on one spare keycode, up to four levels each reached
// by pressing modifiers (never by a lock, which the user may have set): with the common types a
// keycode then carries its plain, Shift, third-level and third-level Shift symbols in one group,
// so the layout indicator never sees another group.
X11Keymap::RemapType remapTypeFor(const XkbDescRec& xkb, const KeyCode (&modifierKeyByBit)[8])
{
    constexpr size_t kMaxLevels = 4;
    // best starts as the one-level default. Because every type considered has at least two levels,
    // a type wins only if it reaches more than one level by modifiers.
    X11Keymap::RemapType best;
    int bestWidth = 1;
    for (int t = 0; t < xkb.map->num_types; ++t) {
        const XkbKeyTypeRec& type = xkb.map->types[t];
        if (!pressableType(type, modifierKeyByBit) || type.num_levels < 2) {
            continue;
        }
        const std::optional<std::vector<std::optional<unsigned int>>> mods = modifiersByLevel(type);
        if (!mods) {
            continue;
        }
        X11Keymap::RemapType candidate{t, type.num_levels, {}};
        // Levels that no entry reaches are skipped, so the recorded level numbers need not be
        // consecutive. Only the first four reachable levels are kept.
        for (int level = 0; level < type.num_levels && candidate.levels.size() < kMaxLevels; ++level) {
            if ((*mods)[level]) {
                candidate.levels.push_back({level, *(*mods)[level]});
            }
        }
        // More usable levels win; among equals the narrower type, which wastes no symbols.
        if (candidate.levels.size() > best.levels.size() ||
            (candidate.levels.size() == best.levels.size() && type.num_levels < bestWidth)) {
            best = candidate;
            bestWidth = type.num_levels;
        }
    }
    return best;
}

} // namespace

namespace {

// The fewest modifiers that reach this level of the type (none for the first level), never with
// a lock; none when no entry reaches it.
std::optional<unsigned int> levelModifiers(const XkbKeyTypeRec& type, int level)
{
    std::optional<unsigned int> mods;
    if (level == 0) {
        mods = 0;
    }
    for (int e = 0; e < type.map_count; ++e) {
        const XkbKTMapEntryRec& entry = type.map[e];
        // Entries that include Lock are ignored, since whether Caps Lock is set is up to the user.
        if (!entry.active || entry.level != level || (entry.mods.mask & LockMask)) {
            continue;
        }
        if (!mods || std::popcount(entry.mods.mask) < std::popcount(*mods)) {
            mods = entry.mods.mask;
        }
    }
    return mods;
}

} // namespace

std::optional<X11Keymap> X11Keymap::read(Display* display)
{
    std::unique_ptr<XkbDescRec, XkbFree> xkb(
        XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask | XkbModifierMapMask, XkbUseCoreKbd));
    // A failed fetch, or one without a client map, gives no keymap at all.
    if (!xkb || !xkb->map) {
        return std::nullopt;
    }
    std::unique_ptr<XModifierKeymap, ModmapFree> modmap(XGetModifierMapping(display));
    if (!modmap) {
        return std::nullopt;
    }

    X11Keymap keymap;
    int minKeycode = 0;
    int maxKeycode = 0;
    // The core keycode range limits the spare keycodes to those core clients can also see.
    XDisplayKeycodes(display, &minKeycode, &maxKeycode);

    // 256 entries cover every value a KeyCode can index.
    std::vector<bool> inModmap(256, false);
    keymap.readModifiers(display, *modmap, inModmap);
    keymap.readKeys(xkb.get(), inModmap, minKeycode, maxKeycode);
    keymap.m_remapType = remapTypeFor(*xkb, keymap.m_modifierKeyByBit);
    keymap.orderSpareByRuns();
    keymap.dropUnpressable();
    return keymap;
}

void X11Keymap::readModifiers(Display* display, const XModifierKeymap& modmap, std::vector<bool>& inModmap)
{
    const unsigned int lockBits = LockMask;
    for (int bit = 0; bit < 8; ++bit) {
        for (int i = 0; i < modmap.max_keypermod; ++i) {
            // The modifier map holds eight rows of max_keypermod keycodes, one row per bit (Shift,
            // Lock, Control, Mod1 to Mod5). For example, with max_keypermod 4, Control (bit 2)
            // occupies entries 8 to 11.
            const KeyCode kc = modmap.modifiermap[bit * modmap.max_keypermod + i];
            if (kc == 0) {
                continue;
            }
            inModmap[kc] = true;
            // Every bound keycode is listed, including those on the Lock row, and a key bound to
            // two bits is listed twice.
            m_modifierKeys.push_back(kc);
            const KeySym base = XkbKeycodeToKeysym(display, kc, 0, 0);
            // Each bit takes its first key whose base keysym is not a lock and which is not on the
            // Lock row, so Lock itself never gets a key.
            if (m_modifierKeyByBit[bit] == 0 && !isLockKeysym(base) && !((1u << bit) & lockBits)) {
                m_modifierKeyByBit[bit] = kc;
            }
        }
    }
}

void X11Keymap::readKeys(XkbDescPtr xkb, const std::vector<bool>& inModmap, int minKeycode, int maxKeycode)
{
    for (int kc = xkb->min_key_code; kc <= xkb->max_key_code; ++kc) {
        const int groups = XkbKeyNumGroups(xkb, kc);
        // A keycode without groups that no modifier uses, and that lies inside the core range, is
        // free to remap.
        if (groups == 0) {
            if (!inModmap[kc] && kc >= minKeycode && kc <= maxKeycode) {
                m_spare.push_back(static_cast<KeyCode>(kc));
            }
            continue;
        }
        // The base keysym and the per-level list cover group 0 only.
        m_baseKeysym[kc] = XkbKeySymEntry(xkb, kc, 0, 0);
        for (int level = 0; level < XkbKeyGroupWidth(xkb, kc, 0); ++level) {
            m_levelKeysyms[kc].push_back(XkbKeySymEntry(xkb, kc, level, 0));
        }
        readKeyLevels(xkb, kc, groups);
    }
}

void X11Keymap::readKeyLevels(XkbDescPtr xkb, int kc, int groups)
{
    const unsigned char groupInfo = XkbKeyGroupInfo(xkb, kc);
    for (int g = 0; g < groups; ++g) {
        // Each group has its own key type, so a level's modifiers are found per group.
        XkbKeyTypePtr type = XkbKeyKeyType(xkb, kc, g);
        for (int level = 0; level < type->num_levels; ++level) {
            const KeySym keysym = XkbKeySymEntry(xkb, kc, level, g);
            if (keysym == NoSymbol) {
                continue;
            }
            const std::optional<unsigned int> mods = levelModifiers(*type, level);
            if (!mods) {
                continue;
            }
            // The group count and out-of-range rule are kept so that find can work out which group
            // the key actually uses.
            m_byKeysym.emplace(keysym,
                               Candidate{static_cast<KeyCode>(kc), g, groups,
                                         static_cast<unsigned char>(XkbOutOfRangeGroupInfo(groupInfo)),
                                         XkbOutOfRangeGroupNumber(groupInfo), *mods, level});
        }
    }
}

void X11Keymap::orderSpareByRuns()
{
    // Long runs of consecutive spare keycodes first: a run is remapped in one request, and each
    // request makes every client reload the keymap.
    std::vector<std::vector<KeyCode>> runs;
    for (KeyCode kc : m_spare) {
        // m_spare arrives in ascending order from readKeys, so consecutive keycodes form runs.
        if (runs.empty() || runs.back().back() + 1 != kc) {
            runs.emplace_back();
        }
        runs.back().push_back(kc);
    }
    // For example, spare keycodes 10, 11, 12, 20, 30 and 31 become 10, 11, 12, 30, 31, 20. The
    // stable sort keeps lower runs first among runs of equal length.
    std::stable_sort(runs.begin(), runs.end(),
                     [](const auto& a, const auto& b) { return a.size() > b.size(); });
    m_spare.clear();
    for (const auto& run : runs) {
        m_spare.insert(m_spare.end(), run.begin(), run.end());
    }
}

void X11Keymap::dropUnpressable()
{
    // Levels whose modifiers cannot all be pressed are unreachable.
    for (auto it = m_byKeysym.begin(); it != m_byKeysym.end();) {
        bool pressable = true;
        for (int bit = 0; bit < 8; ++bit) {
            // This is the same test as pressableType, applied to each candidate's own modifiers.
            if ((it->second.mods & (1u << bit)) && m_modifierKeyByBit[bit] == 0) {
                pressable = false;
            }
        }
        it = pressable ? std::next(it) : m_byKeysym.erase(it);
    }
}

std::optional<KeyStroke> X11Keymap::find(KeySym keysym, int effectiveGroup) const
{
    auto [begin, end] = m_byKeysym.equal_range(keysym);
    const Candidate* best = nullptr;
    bool bestInPlace = false;
    for (auto it = begin; it != end; ++it) {
        const Candidate& c = it->second;
        // A candidate is in place when the current effective group already selects the candidate's
        // group on that key.
        const bool inPlace =
            groupForKey(effectiveGroup, c.groupCount, c.outOfRange, c.redirectGroup) == c.group;
        // Candidates are ranked by being in place, then by fewer modifier bits, then by lower
        // level. On a full tie the first in the multimap is kept.
        auto better = [&] {
            if (!best) {
                return true;
            }
            if (inPlace != bestInPlace) {
                return inPlace;
            }
            if (std::popcount(c.mods) != std::popcount(best->mods)) {
                return std::popcount(c.mods) < std::popcount(best->mods);
            }
            return c.level < best->level;
        };
        if (better()) {
            best = &c;
            bestInPlace = inPlace;
        }
    }
    if (!best) {
        return std::nullopt;
    }
    // An in-place candidate reports group -1, so tapping it locks no group.
    return KeyStroke{best->keycode, bestInPlace ? -1 : best->group, best->mods};
}

KeyCode X11Keymap::modifierKey(unsigned int modBit) const
{
    // Bits beyond the eight core modifiers have no key.
    return modBit < 8 ? m_modifierKeyByBit[modBit] : 0;
}

} // namespace qb
