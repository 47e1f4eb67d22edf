#pragma once

#include <QIcon>
#include <QPixmap>

namespace qb {

// The application's icon, drawn from assets/icon/quillbeam.svg into PNGs at build time, in every
// size the window manager and the task switchers ask for.
QIcon applicationIcon();

// The icon at `logicalSize` logical pixels for a screen of `devicePixelRatio`, its corners rounded
// to `radius` logical pixels.
QPixmap roundedApplicationIcon(int logicalSize, qreal radius, qreal devicePixelRatio);

} // namespace qb
