#pragma once

#include <QByteArray>
#include <QList>

namespace qb {

// What the end-to-end tests change from outside the program, through environment variables, in a
// build made with the test seams (the CMake option QB_TEST_SEAMS). In any other build neither
// reads anything and both leave the program as it is.

// With QB_TEST_CLOCK_FILE naming a file, the wall clock shows the ISO 8601 date and time the file
// holds each time it is read, or the system's time while it holds none: a test moves the time by
// writing the file, and the time stands still between two looks at the screen.
void installTestClock();

// With QB_TEST_TRUSTED_ROOTS naming a PEM file, the update checks trust its certificates alone
// (none at all when it cannot be read); otherwise none are given and the system's roots apply.
QList<QByteArray> testTrustedRootsPem();

} // namespace qb
