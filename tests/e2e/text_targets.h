#pragma once

#include "e2e_support.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace qb::test {

// A program of another toolkit that holds the focus and tells what text reached it: the Qt text
// sink, a terminal (xterm, or xfce4-terminal for the VTE ones: what it sends to the program
// inside it), a Tk text widget or a GTK text view. Each reads
// keys its own way, and some read a changed keymap later than others.
class TextTarget
{
public:
    virtual ~TextTarget() = default;
    virtual const char* name() const = 0;
    virtual bool started() const = 0;
    // Empties what arrived so far.
    virtual bool clear() = 0;
    // What arrived, with a Return as "\n".
    virtual QString received() = 0;
    // Makes the target the active window and waits until it takes the keys.
    virtual bool focus(const TestDisplay& display) = 0;
};

enum class TargetKind
{
    Qt,
    Xterm,
    Vte,
    Tk,
    Gtk,
};

const char* targetName(TargetKind kind);
// Why the target cannot run here (its program is not installed), else empty.
QString targetMissing(TargetKind kind);
std::unique_ptr<TextTarget> startTarget(TargetKind kind);

} // namespace qb::test
