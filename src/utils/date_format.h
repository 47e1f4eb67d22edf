#pragma once

#include <QDateTime>
#include <QString>

namespace qb::dates {

// US-English date formatting, whatever the interface language. The narrow no-break space that
// the locale's own patterns put before AM/PM becomes a plain space, so typed dates are plain text;
// one written in a pattern stays.

// Formats with an LDML pattern ("MM/dd/yyyy", "h:mm a"). A pattern that is one of the
// formatter's skeleton names ("yMMMd", "jm", ...) is used as that skeleton; "" gives "". A letter
// that names no date field is kept as written, and the rest of the pattern is still formatted.
QString format(const QDateTime& when, const QString& pattern);

// Formats with a skeleton, turned into the locale's best pattern.
QString formatSkeleton(const QDateTime& when, const QString& skeleton);

// True for the skeleton names that format() treats as skeletons.
bool isSkeletonName(const QString& pattern);

} // namespace qb::dates
