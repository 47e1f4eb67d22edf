#pragma once

#include <QString>

namespace qb {

// How much of a text from data a tooltip shows: a few lines, a few hundred characters.
inline constexpr qsizetype kToolTipMaxLines = 8;
inline constexpr qsizetype kToolTipMaxChars = 400;
// The longest line of such a tooltip: Qt lays a plain tooltip out one line per line of its text,
// so a long line would make it wider than the screen.
inline constexpr qsizetype kToolTipLineChars = 80;
// How much of an update's release notes the update section shows.
inline constexpr qsizetype kReleaseNotesMaxLines = 60;
inline constexpr qsizetype kReleaseNotesMaxChars = 4000;

// The text cut to at most maxLines lines and maxChars characters, with "…" where it was cut; a
// text within both is returned as it is. A character outside the Basic Multilingual Plane is never
// split. Laying out a label or a tooltip takes time with its length, so data that can be of any
// size is cut before it is shown.
QString cutForDisplay(const QString& text, qsizetype maxLines, qsizetype maxChars);

// The text with a line break put in every line longer than width characters: at its last space
// within the width, or after width characters where it has none.
QString wrapLongLines(const QString& text, qsizetype width);

// A tooltip for text from data: cut as above, its lines wrapped to kToolTipLineChars, and shown as
// the plain text it is even where it looks like markup (a tooltip takes such text for rich text).
QString dataToolTip(const QString& text);

} // namespace qb
