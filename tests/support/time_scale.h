#pragma once

#include <chrono>
#include <cstdlib>

namespace qb::test {

// How many times longer a bounded wait of the end-to-end tests may last: QB_TEST_TIME_SCALE, which
// the ThreadSanitizer build sets (its programs run several times slower), 1 when unset. A wait
// still ends as soon as what it waits for has happened; only its bound grows.
inline int timeScale()
{
    const char* text = std::getenv("QB_TEST_TIME_SCALE");
    const int scale = text ? std::atoi(text) : 1;
    return scale > 0 ? scale : 1;
}

template <typename Duration> Duration scaled(Duration bound)
{
    return bound * timeScale();
}

inline int scaledMs(int boundMs)
{
    return boundMs * timeScale();
}

} // namespace qb::test
