#pragma once

#include <QString>

namespace qb {

// How much of a text from data a tooltip shows: a few lines, a few hundred characters.
inline constexpr qsizetype kToolTipMaxLines = 8;
inline constexpr qsizetype kToolTipMaxChars = 400;
// How much of an update's release notes the update section shows.
inline constexpr qsizetype kReleaseNotesMaxLines = 60;
inline constexpr qsizetype kReleaseNotesMaxChars = 4000;

// The text cut to at most maxLines lines and maxChars characters, with "…" where it was cut; a
// text within both is returned as it is. A character outside the Basic Multilingual Plane is never
// split. Laying out a label or a tooltip takes time with its length, so data that can be of any
// size is cut before it is shown.
QString cutForDisplay(const QString& text, qsizetype maxLines, qsizetype maxChars);

// A tooltip for text from data: cut as above, and shown as the plain text it is even where it
// looks like markup (a tooltip takes such text for rich text).
QString dataToolTip(const QString& text);

} // namespace qb
