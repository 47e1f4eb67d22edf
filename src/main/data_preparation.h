#pragma once

#include <exception>
#include <functional>
#include <thread>

namespace qb {

// The data steps of start-up (the migration of an earlier version's data, then the support
// folder, and on a first start the default panels written ahead for the panel store), run on a
// thread of their own from the first lines of main(): their file work, synced writes on a first
// start, then overlaps the connection to the display instead of delaying the window. Nothing may
// use the storage service or create the panel store until wait() has returned.
class DataPreparation
{
public:
    using Steps = std::function<void()>;

    explicit DataPreparation(Steps steps);
    // Waits for a thread still running; what it threw is dropped.
    ~DataPreparation();
    DataPreparation(const DataPreparation&) = delete;
    DataPreparation& operator=(const DataPreparation&) = delete;

    // Starts the steps on their thread, once. Without a thread to spare they run in wait().
    void start();
    // Returns once the steps have run (running them here when they were not started) and throws
    // what they threw, at every call.
    void wait();

    // Migration and storage for the program, started by main() and awaited by runApp().
    static DataPreparation& program();

private:
    Steps m_steps;
    std::thread m_thread;
    std::exception_ptr m_error;
    bool m_started = false;
    bool m_done = false;
};

} // namespace qb
