/*
 * Paints the side panels' glyphs. Most map to an icon of the bundled Material set and go to
 * drawMaterialIcon, while tuneRings is painted here on its own grid. glyphIcon renders a glyph
 * into normal and disabled pixmaps at the screen's pixel ratio, and glyphButton wraps that icon in
 * a flat tool button. drawMissingImage draws its placeholder separately, on a 48-unit drawing
 * scaled to the box.
 */
#include "ui/widgets/glyphs.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/material_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace qb {

void drawMissingImage(QPainter& p, const QRectF& box)
{
    // Drawn on a 48-unit square.
    const double side = std::min({box.width(), box.height(), 48.0});
    // A box with no width or height leaves nothing to draw, and a zero scale would follow without
    // this return.
    if (side <= 0) {
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Moves the origin to the top-left of a side-sized square centred in the box. For a 100×60 box
    // at the origin, side is 48 and the origin lands at (26, 6).
    p.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    // From here on the coordinates are in the 48-unit drawing, whatever the box size.
    p.scale(side / 48.0, side / 48.0);
    p.setPen(Qt::NoPen);
    p.setBrush(themeColor(ColorRole::missingImage));
    p.drawRoundedRect(QRectF(0, 0, 48, 48), 6, 6);
    p.setBrush(themeColor(ColorRole::missingImageWarning));
    p.drawPolygon(QPolygonF({QPointF(24, 12), QPointF(36, 34), QPointF(12, 34)}));
    // The exclamation mark is stroked in the square's own colour, so it reads as cut out of the
    // warning triangle.
    QPen mark(themeColor(ColorRole::missingImage), 2.4);
    mark.setCapStyle(Qt::RoundCap);
    p.setPen(mark);
    p.drawLine(QPointF(24, 19), QPointF(24, 26));
    p.drawPoint(QPointF(24, 30.5));
    p.restore();
}

namespace {

// The icon of the set that shows the glyph; none for the footer's sliders, whose knobs are rings
// (the set's sliders have solid knobs, which the footer's look does not use).
std::optional<MaterialIcon> materialIcon(Glyph glyph)
{
    using M = MaterialIcon;
    switch (glyph) {
    case Glyph::gear:
        return M::settings;
    case Glyph::dashboard:
        return M::dashboard;
    case Glyph::tune:
        return M::tune;
    case Glyph::undo:
        return M::undo;
    case Glyph::redo:
        return M::redo;
    case Glyph::bin:
        return M::deleteIcon;
    case Glyph::close:
        return M::close;
    case Glyph::info:
        return M::info;
    case Glyph::link:
        return M::link;
    case Glyph::addCircle:
        return M::addCircle;
    case Glyph::chevronUp:
        return M::expandLess;
    case Glyph::chevronDown:
        return M::expandMore;
    case Glyph::file:
        return M::insertDriveFile;
    case Glyph::pdf:
        return M::pictureAsPdf;
    case Glyph::picture:
        return M::image;
    case Glyph::document:
        return M::description;
    case Glyph::table:
        return M::tableChart;
    case Glyph::arrowLeft:
        return M::arrowBack;
    case Glyph::arrowRight:
        return M::arrowForward;
    case Glyph::refresh:
        return M::refresh;
    case Glyph::download:
        return M::download;
    case Glyph::checkCircle:
        return M::checkCircle;
    case Glyph::errorCircle:
        return M::error;
    case Glyph::updateCircle:
        return M::update;
    case Glyph::plus:
        return M::add;
    case Glyph::dragHandle:
        return M::dragHandle;
    case Glyph::pencil:
        return M::edit;
    case Glyph::warning:
        return M::warning;
    case Glyph::removeCircle:
        return M::removeCircle;
    case Glyph::photo:
        return M::photo;
    case Glyph::upDown:
        return M::unfoldMore;
    case Glyph::plusCircle:
        return M::addCircleOutline;
    case Glyph::backup:
        return M::backup;
    case Glyph::restore:
        return M::restore;
    case Glyph::folder:
        return M::folder;
    case Glyph::openInNew:
        return M::openInNew;
    case Glyph::book:
        return M::book;
    case Glyph::globe:
        return M::publicIcon;
    case Glyph::help:
        return M::help;
    case Glyph::privacy:
        return M::privacyTip;
    // tuneRings has no match in the set, so the nullopt sends drawGlyph to drawTuneRings.
    case Glyph::tuneRings:
        return std::nullopt;
    }
    // Reached only for a value outside the listed enumerators; drawGlyph then paints the rings for
    // it.
    return std::nullopt;
}

// Three sliders whose knobs are rings that hide the line behind them with the surface's colour.
void drawTuneRings(QPainter& p, const QRectF& box, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.topLeft());
    // Drawn on a 20-unit grid.
    p.scale(box.width() / 20.0, box.height() / 20.0);
    QPen pen(color, 1.8);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // The knobs are filled with the surface colour. Each one covers the line running under it, so
    // only its ring shows.
    p.setBrush(themeColor(ColorRole::surface));
    for (int row = 0; row < 3; ++row) {
        // Rows sit at y 4, 10 and 16 on the 20-unit grid, and their knobs sit at x 13, 6 and 10.
        const double y = 4 + row * 6;
        const double knob = row == 1 ? 6 : (row == 0 ? 13 : 10);
        p.drawLine(QPointF(3, y), QPointF(17, y));
        p.drawEllipse(QPointF(knob, y), 2, 2);
    }
    p.restore();
}

} // namespace

void drawGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color)
{
    if (const std::optional<MaterialIcon> icon = materialIcon(glyph)) {
        drawMaterialIcon(p, *icon, box, color);
    } else {
        drawTuneRings(p, box, color);
    }
}

QIcon glyphIcon(Glyph glyph, const QColor& color, int size)
{
    // Uses a ratio of 1 when no application object exists yet.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QIcon icon;
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
        // The pixmap holds size × ratio device pixels but reports size logical pixels. At ratio 2
        // and size 18 it is 36×36 and draws as 18×18, so it stays sharp.
        QPixmap pixmap(QSize(size, size) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        QColor c = color;
        if (mode == QIcon::Disabled) {
            // The disabled form reuses the colour at 38% opacity.
            c.setAlphaF(0.38);
        }
        // Each mode repaints the glyph from scratch on a transparent pixmap, so the two forms
        // never blend.
        drawGlyph(painter, glyph, QRectF(0, 0, size, size), c);
        painter.end();
        icon.addPixmap(pixmap, mode);
    }
    return icon;
}

QToolButton* glyphButton(Glyph glyph, ColorRole color, const QString& tooltip, const char* name, int size)
{
    auto* button = new QToolButton;
    button->setObjectName(QLatin1String(name));
    // The role's colour is resolved once, here, and baked into the icon's pixmaps.
    button->setIcon(glyphIcon(glyph, themeColor(color), size));
    button->setIconSize(QSize(size, size));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace qb
