// Sizes and font sizes of the selected buttons in edit mode.

#include "stores/panels_store.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qb {

namespace {

constexpr double kPresetHeight = 20;
constexpr double kSmallWidth = 40;
constexpr double kMediumWidth = 60;
constexpr double kLargeWidth = 80;
constexpr double kMinSetFontSize = 6;
constexpr double kMaxSetFontSize = 48;
constexpr double kMinSteppedFontSize = 8;
constexpr double kMaxSteppedFontSize = 72;
constexpr double kDefaultFontSize = 14;
constexpr double kFontStep = 2;
// Buttons whose tops differ by less than this sit in one row.
constexpr double kRowTolerance = 1;

// Every size and font operation here needs edit mode and at least one selected button; otherwise
// it does nothing.
bool hasSelection(const PanelsState& state)
{
    return state.isEditing && !state.selection.isEmpty();
}

// Copies the working buttons and replaces each selected one with change's result, keeping the
// order.
QList<PanelButton> withSelected(const PanelsState& state,
                                const std::function<PanelButton(const PanelButton&)>& change)
{
    QList<PanelButton> result = state.workingButtons;
    for (PanelButton& button : result) {
        if (state.selection.contains(button.id())) {
            button = change(button);
        }
    }
    return result;
}

// Truncates toward zero, so 59.9 gives "59" and -2.5 gives "-2".
QString wholeNumber(double value)
{
    return QString::number(static_cast<qint64>(std::trunc(value)));
}

} // namespace

// Undo is recorded first. Only width and height change; the positions stay, with no clamping to
// the canvas.
void PanelsStore::resizeSelection(double width, double height)
{
    if (!hasSelection(state())) {
        return;
    }
    recordUndo();
    setState(state().copyWith({.workingButtons = withSelected(state(), [&](const PanelButton& b) {
                                   return b.copyWith({.width = width, .height = height});
                               })}));
}

// The three presets share one height and differ only in width.
void PanelsStore::resizeSelectionToSmall()
{
    resizeSelection(kSmallWidth, kPresetHeight);
}

void PanelsStore::resizeSelectionToMedium()
{
    resizeSelection(kMediumWidth, kPresetHeight);
}

void PanelsStore::resizeSelectionToLarge()
{
    resizeSelection(kLargeWidth, kPresetHeight);
}

// The pair's flag is true when the reference is the last-edited button. Example without one:
// selected tops at (50,10), (20,10.5) and (0,12) give a top of 10, a row of the first two, and
// (20,10.5) as the reference.
std::optional<std::pair<PanelButton, bool>> PanelsStore::resolveMatchReference() const
{
    const PanelsState& s = state();
    if (s.lastEditedButtonID && s.selection.contains(*s.lastEditedButtonID)) {
        for (const PanelButton& button : s.workingButtons) {
            if (button.id() == *s.lastEditedButtonID) {
                return std::pair{button, true};
            }
        }
    }
    // "Same row" is not transitive, so no sort: the row is the one of the topmost button, and the
    // leftmost button of that row comes first (the earlier one on a tie).
    std::optional<double> top;
    for (const PanelButton& button : s.workingButtons) {
        if (s.selection.contains(button.id())) {
            top = top ? std::min(*top, button.y()) : button.y();
        }
    }
    // No top means none of the selected ids are among the working buttons.
    if (!top) {
        return std::nullopt;
    }
    const PanelButton* first = nullptr;
    for (const PanelButton& button : s.workingButtons) {
        if (s.selection.contains(button.id()) && button.y() - *top < kRowTolerance &&
            (!first || button.x() < first->x())) {
            first = &button;
        }
    }
    if (!first) {
        return std::nullopt;
    }
    return std::pair{*first, false};
}

// Nothing selected gives an error result, and no reference gives no result. Undo is recorded
// before any button changes. With a last-edited reference the reference itself is skipped and
// counted buttons are reported, and a count of 0 gives no result; otherwise the reference is
// included and the message omits the count.
std::optional<PanelsStore::MatchResult> PanelsStore::matchToEdited(bool matchHeight, bool matchWidth)
{
    if (!hasSelection(state())) {
        return MatchResult{true, QStringLiteral("No buttons selected")};
    }
    const auto reference = resolveMatchReference();
    if (!reference) {
        return std::nullopt;
    }
    const auto& [ref, isLastEdited] = *reference;
    recordUndo();

    int count = 0;
    QList<PanelButton> buttons = state().workingButtons;
    for (PanelButton& button : buttons) {
        if (!state().selection.contains(button.id()) || (isLastEdited && button.id() == ref.id())) {
            continue;
        }
        PanelButtonChanges changes;
        if (matchHeight) {
            changes.height = ref.height();
        }
        if (matchWidth) {
            changes.width = ref.width();
        }
        button = button.copyWith(changes);
        ++count;
    }
    setState(state().copyWith({.workingButtons = buttons}));

    const QString what = matchHeight && matchWidth ? QStringLiteral("size")
                         : matchHeight             ? QStringLiteral("height")
                                                   : QStringLiteral("width");
    // Example: a 60.7×20 reference gives "60×20".
    const QString value = matchHeight && matchWidth
                              ? wholeNumber(ref.width()) + QStringLiteral("×") + wholeNumber(ref.height())
                          : matchHeight ? wholeNumber(ref.height())
                                        : wholeNumber(ref.width());
    if (isLastEdited) {
        if (count == 0) {
            return std::nullopt;
        }
        const QString noun = count == 1 ? QStringLiteral("button") : QStringLiteral("buttons");
        return MatchResult{false,
                           QStringLiteral("Matched %1 %2 to %3 %4pt").arg(count).arg(noun, what, value)};
    }
    return MatchResult{false, QStringLiteral("Matched %1 to %2pt").arg(what, value)};
}

std::optional<PanelsStore::MatchResult> PanelsStore::matchSizeToEdited()
{
    return matchToEdited(true, true);
}

std::optional<PanelsStore::MatchResult> PanelsStore::matchHeightToEdited()
{
    return matchToEdited(true, false);
}

std::optional<PanelsStore::MatchResult> PanelsStore::matchWidthToEdited()
{
    return matchToEdited(false, true);
}

void PanelsStore::setFontSize(double size)
{
    if (!hasSelection(state())) {
        return;
    }
    // A typed size is kept within 6 to 48 points, narrower than the 8 to 72 range of the step
    // buttons.
    const double clamped = std::clamp(size, kMinSetFontSize, kMaxSetFontSize);
    setState(state().copyWith({.workingButtons = withSelected(state(), [&](const PanelButton& b) {
                                   return b.copyWith({.fontSize = clamped});
                               })}));
}

void PanelsStore::increaseFontSize()
{
    if (!hasSelection(state())) {
        return;
    }
    recordUndo();
    setState(state().copyWith(
        {.workingButtons = withSelected(state(), [](const PanelButton& b) {
             // A button with no font size starts from 14, so one step gives 16, and 72 stays 72.
             const double size = b.fontSize().value_or(kDefaultFontSize) + kFontStep;
             return b.copyWith({.fontSize = std::clamp(size, kMinSteppedFontSize, kMaxSteppedFontSize)});
         })}));
}

void PanelsStore::decreaseFontSize()
{
    if (!hasSelection(state())) {
        return;
    }
    recordUndo();
    setState(state().copyWith(
        {.workingButtons = withSelected(state(), [](const PanelButton& b) {
             // Stepping down from 9 gives 7, which is clamped up to 8.
             const double size = b.fontSize().value_or(kDefaultFontSize) - kFontStep;
             return b.copyWith({.fontSize = std::clamp(size, kMinSteppedFontSize, kMaxSteppedFontSize)});
         })}));
}

} // namespace qb
