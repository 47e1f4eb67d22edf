/*
 * In builds without test seams, clock and trusted roots stay unchanged.
 */
#include "main/test_seams.h"

namespace qb {

void installTestClock() {}

QList<QByteArray> testTrustedRootsPem()
{
    return {};
}

} // namespace qb
