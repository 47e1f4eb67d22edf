#pragma once

#include "ui/widgets/color_picker_dialog.h"

#include <QFuture>

#include <optional>

namespace qb {

class WindowModeManager;

// "Pick a color" for the canvas menu's custom colour. Select gives the colour last picked, the
// starting colour when nothing was.
class CustomColorDialog : public ColorPickerDialog
{
    Q_OBJECT
public:
    CustomColorDialog(const QColor& start, QWidget* parent = nullptr);

    // Opens the dialog over the parent's window and finishes when it closes: the colour selected,
    // or none when cancelled or dismissed. Runs inside the window's keyboard-focus state, so that
    // its fields take typing in view mode.
    static QFuture<std::optional<QColor>> pick(WindowModeManager& windowModes, QWidget* parent,
                                               const QColor& start);

    QColor picked() const { return currentColor(); }
};

} // namespace qb
