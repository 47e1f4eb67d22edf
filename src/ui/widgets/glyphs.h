#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QToolButton;

class QPainter;

namespace qb {

enum class ColorRole;

// The small icons of the side panels, in any colour: glyphs of the Material Design icon font that
// travels with the program, and a painted one where the set has none that fits.
enum class Glyph
{
    gear,
    dashboard,
    tune,
    undo,
    redo,
    bin,
    close,
    info,
    link,
    addCircle,
    chevronUp,
    chevronDown,
    file,
    pdf,
    picture,
    document,
    table,
    arrowLeft,
    arrowRight,
    // The update section's.
    refresh,
    download,
    checkCircle,
    errorCircle,
    updateCircle,
    // The editors of interactive panels.
    plus,
    dragHandle,
    pencil,
    warning,
    removeCircle,
    photo,
    upDown,
    // The main screen's footer: an open circle with a plus, and sliders whose knobs are rings.
    plusCircle,
    tuneRings,
    // The settings panel's.
    backup,
    restore,
    folder,
    openInNew,
    book,
    globe,
    help,
    privacy,
};

// Draws the glyph in a square box.
void drawGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& color);
// The grey square with an orange warning sign that stands in for an image that cannot be shown,
// centred in the box at the largest square that fits, at most 48 pixels.
void drawMissingImage(QPainter& painter, const QRectF& box);

// The glyph as an icon of that size in logical pixels, with a paler form for disabled buttons.
QIcon glyphIcon(Glyph glyph, const QColor& color, int size = 18);
// A flat tool button showing the glyph in the theme's colour of that role, with a pointing cursor.
QToolButton* glyphButton(Glyph glyph, ColorRole color, const QString& tooltip, const char* name,
                         int size = 18);

} // namespace qb
