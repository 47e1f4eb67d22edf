#pragma once

class QWidget;

namespace qb {

// Moves a top-level window to the middle of the available area of the display under the mouse
// pointer (the primary display when the pointer is on none).
void centreOnScreenUnderPointer(QWidget* window);

} // namespace qb
