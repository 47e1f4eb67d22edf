/*
 * Turns an output string into what reaches the focused program. resolve expands its variables and
 * sorts the result into an undo keystroke, text to type or paste, or nothing. send chains that
 * result onto the native injector on the UI context and turns a reported failure into a thrown
 * error.
 */
#include "services/text_output.h"

#include "platform/native_text_injector.h"
#include "utils/async.h"
#include "variables_system/variables_system.h"

namespace qb {

QFuture<std::optional<TextOutputAction>> TextOutput::resolve(const QString& output)
{
    return VariablesSystem::expandAsync(output).then(uiContext(), [](const QString& expanded) {
        // Only an expansion that is exactly the undo marker means undo. A marker mixed with other
        // text is removed and the rest is typed: the marker followed by "abc" gives a TypeOutput
        // of "abc".
        if (expanded == VariablesSystem::undoMarker) {
            return std::optional<TextOutputAction>(UndoOutput{});
        }
        QString rest = expanded;
        rest.remove(VariablesSystem::undoMarker);
        if (rest.isEmpty()) {
            return std::optional<TextOutputAction>();
        }
        return std::optional<TextOutputAction>(TypeOutput{rest});
    });
}

QFuture<void> TextOutput::send(const QString& output, OutputPace pace)
{
    return resolve(output)
        .then(uiContext(),
              [pace](const std::optional<TextOutputAction>& action) -> QFuture<bool> {
                  if (!action) {
                      // Having nothing to send counts as sent, so the last step does not throw for
                      // it.
                      return readyFuture(true);
                  }
                  NativeTextInjector& injector = NativeTextInjector::instance();
                  if (std::holds_alternative<UndoOutput>(*action)) {
                      return injector.sendUndo();
                  }
                  const QString& text = std::get<TypeOutput>(*action).text;
                  // The speed setting and the text together choose the per-key delay and whether
                  // to paste instead of typing.
                  const InjectionStrategy s =
                      InjectionSpeed::strategyForText(pace.speed, text, pace.autoTypingSpeedMs);
                  return injector.inject(text, s.delayMs, s.usePaste);
              })
        .unwrap()
        .then(uiContext(), [](bool sent) {
            // A text that did not reach the focused program must not look like success.
            if (!sent) {
                throw Error(QStringLiteral("the injection library reported a failure"));
            }
        });
}

} // namespace qb
