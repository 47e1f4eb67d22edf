// Writes one variable from two threads without a lock, then ends by a signal, as the tests end the
// programs they start: a ThreadSanitizer build reports the race, and no exit code carries it.

#include <csignal>
#include <thread>

int g_shared = 0;

int main()
{
    std::thread other([] { ++g_shared; });
    ++g_shared;
    other.join();
    std::raise(SIGKILL);
    return g_shared;
}
