#pragma once

#include "platform/injection_speed.h"

#include <QFuture>
#include <QString>

#include <optional>
#include <variant>

namespace qb {

struct SettingsState;

// Send the undo keystroke.
struct UndoOutput
{
    bool operator==(const UndoOutput&) const = default;
};

// Type or paste this text (expanded, never empty).
struct TypeOutput
{
    QString text;
    bool operator==(const TypeOutput&) const = default;
};

using TextOutputAction = std::variant<UndoOutput, TypeOutput>;

// The one road by which text reaches the program that has the keyboard focus.
class TextOutput
{
public:
    // Expands the output; none when nothing is left to send.
    static QFuture<std::optional<TextOutputAction>> resolve(const QString& output);

    // Expands and sends the output with the chosen speed. Fails when expansion or the native
    // library fails, and when the library reports that the text did not go out.
    static QFuture<void> send(const QString& output, InjectionSpeed speed, double autoTypingSpeedMs);
    // The same with the speed and automatic delay of the current settings.
    static QFuture<void> send(const QString& output, const SettingsState& settings);
};

} // namespace qb
