/*
 * Chooses how to make a program paste from the two halves of its WM_CLASS, looking them up in a
 * fixed table of terminals. findTerminal compares each entry's name, without case, against the
 * class and then the instance, and the first match in table order wins. pasteKeystrokeFor returns
 * that entry's keys and selection, and clipboardPasteKeysFor returns the keys that paste the
 * clipboard. Programs not in the table get Ctrl+V with the clipboard.
 */
#include "platform/x11/x11_paste_keystroke.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace qb {

namespace {

struct Terminal
{
    std::string_view name;
    PasteKeystroke paste;
    // For the xterm and rxvt entries this differs from paste, which uses Shift+Insert with
    // PRIMARY.
    PasteKeystroke::Keys clipboardKeys;
};

using Keys = PasteKeystroke::Keys;
using Selection = PasteKeystroke::Selection;

// xterm and rxvt have no key for the clipboard by default; Shift+Insert pastes PRIMARY there.
// VTE terminals, konsole and the other modern ones paste the clipboard with Ctrl+Shift+V.
constexpr PasteKeystroke kPrimaryShiftInsert{Keys::ShiftInsert, Selection::Primary};
constexpr PasteKeystroke kClipboardControlShiftV{Keys::ControlShiftV, Selection::Clipboard};

// Names must match whole, so a class such as "xterm-256color" matches no entry.
constexpr std::array kTerminals{
    Terminal{"xterm", kPrimaryShiftInsert, Keys::ControlV},
    Terminal{"uxterm", kPrimaryShiftInsert, Keys::ControlV},
    Terminal{"urxvt", kPrimaryShiftInsert, Keys::ControlV},
    Terminal{"rxvt", kPrimaryShiftInsert, Keys::ControlV},
    Terminal{"gnome-terminal", kClipboardControlShiftV, Keys::ControlShiftV},
    Terminal{"gnome-terminal-server", kClipboardControlShiftV, Keys::ControlShiftV},
    Terminal{"xfce4-terminal", kClipboardControlShiftV, Keys::ControlShiftV},
    Terminal{"mate-terminal", kClipboardControlShiftV, Keys::ControlShiftV},
    Terminal{"lxterminal", kClipboardControlShiftV, Keys::ControlShiftV},
    Terminal{"sakura", kClipboardControlShiftV, Keys::ControlShiftV},
    Terminal{"terminator", kClipboardControlShiftV, Keys::ControlShiftV},
    Terminal{"tilix", kClipboardControlShiftV, Keys::ControlShiftV},
    Terminal{"guake", kClipboardControlShiftV, Keys::ControlShiftV},
    Terminal{"tilda", kClipboardControlShiftV, Keys::ControlShiftV},
    Terminal{"roxterm", kClipboardControlShiftV, Keys::ControlShiftV},
    Terminal{"qterminal", kClipboardControlShiftV, Keys::ControlShiftV},
    Terminal{"konsole", kClipboardControlShiftV, Keys::ControlShiftV},
    Terminal{"kitty", kClipboardControlShiftV, Keys::ControlShiftV},
    Terminal{"alacritty", kClipboardControlShiftV, Keys::ControlShiftV},
    Terminal{"st-256color", kClipboardControlShiftV, Keys::ControlShiftV},
};

bool sameName(std::string_view a, std::string_view b)
{
    // The sizes are compared first because this form of std::equal reads as many characters of b
    // as a has. The casts keep negative chars away from std::tolower.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

const Terminal* findTerminal(std::string_view instance, std::string_view windowClass)
{
    for (const Terminal& terminal : kTerminals) {
        if (sameName(terminal.name, windowClass) || sameName(terminal.name, instance)) {
            return &terminal;
        }
    }
    return nullptr;
}

} // namespace

PasteKeystroke pasteKeystrokeFor(std::string_view instance, std::string_view windowClass)
{
    const Terminal* terminal = findTerminal(instance, windowClass);
    // No match gives the default Ctrl+V with the clipboard.
    return terminal ? terminal->paste : PasteKeystroke{};
}

PasteKeystroke::Keys clipboardPasteKeysFor(std::string_view instance, std::string_view windowClass)
{
    const Terminal* terminal = findTerminal(instance, windowClass);
    return terminal ? terminal->clipboardKeys : Keys::ControlV;
}

} // namespace qb
