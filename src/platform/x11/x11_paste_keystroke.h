#pragma once

#include <string_view>

namespace qb {

// The keystroke that makes a program paste, and the selection it pastes from.
struct PasteKeystroke
{
    enum class Keys
    {
        ControlV,
        ControlShiftV,
        ShiftInsert,
    };
    enum class Selection
    {
        Clipboard,
        Primary,
    };
    Keys keys = Keys::ControlV;
    Selection selection = Selection::Clipboard;
};

// Terminals take Ctrl+V as a byte for the program inside them (^V), so each pastes with a key of
// its own. Chosen by the two halves of the window's WM_CLASS (instance and class), compared
// without case; a program not in the table is taken to paste with Ctrl+V.
PasteKeystroke pasteKeystrokeFor(std::string_view instance, std::string_view windowClass);

// The keystroke that pastes the clipboard (not another selection) into that program: what a
// content of the program's own on the clipboard needs.
PasteKeystroke::Keys clipboardPasteKeysFor(std::string_view instance, std::string_view windowClass);

} // namespace qb
