#pragma once

#include <QIcon>
#include <QPixmap>

namespace qb {

// The application's icon, drawn from assets/icon/quillbeam.svg into PNGs at build time, in every
// size the window manager and the task switchers ask for.
QIcon applicationIcon();

// Decodes the icon's files on a thread of their own, for the next applicationIcon() to take up
// instead of decoding them itself: nine PNGs up to 256 pixels wide are a good part of the work on
// the interface thread before the first window. Needs no application object.
void startApplicationIconDecoding();

// The icon at `logicalSize` logical pixels for a screen of `devicePixelRatio`, its corners rounded
// to `radius` logical pixels.
QPixmap roundedApplicationIcon(int logicalSize, qreal radius, qreal devicePixelRatio);

} // namespace qb
