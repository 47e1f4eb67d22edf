#pragma once

#include "platform/injection_speed.h"

#include <QFuture>
#include <QString>

#include <optional>
#include <variant>

namespace qb {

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

    // Expands and sends the output at the chosen pace. Fails when expansion or the native
    // library fails, and when the library reports that the text did not go out.
    static QFuture<void> send(const QString& output, OutputPace pace);
};

} // namespace qb
