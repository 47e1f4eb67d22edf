#pragma once

#include <QString>

namespace qb {

// A fresh version-4 UUID in its canonical lower-case form without braces.
QString newUuid();

// True for the canonical 8-4-4-4-12 hexadecimal form (any letter case), nothing around it.
bool isCanonicalUuid(const QString& text);

} // namespace qb
