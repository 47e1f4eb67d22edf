#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <thread>

namespace qb {

// The data steps of start-up, each run on a thread of their own so that their file work (synced
// writes on a first start, a panel file's decoding) overlaps the window's start instead of
// delaying it:
// - program(): the migration of an earlier version's data, then the support folder; started from
//   the first lines of main(). Nothing may use the storage service until its wait() has returned.
// - panelsAhead(): what the panel store's first load would do at once (the panel file read and
//   decoded, or on a first start the default panels read and written); started once the window is
//   shown, since a thread decoding a large panel file while the application started slowed that
//   start by about as long as the decoding took. The panel store must not be created before its
//   waitIfStarted() has returned.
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
    // wait(), only when start() was called: steps never started are left to whoever needs them.
    void waitIfStarted();

    // Migration and storage for the program, started by main() and awaited by runApp().
    static DataPreparation& program();
    // The panel store's first load done ahead; started by runApp() after the window's show and
    // awaited by the root window before it creates the store.
    static DataPreparation& panelsAhead();
    // Starts panelsAhead() with the backup folder the preferences choose, read by the caller: the
    // preference store is the user-interface thread's, and the thread must not reach it.
    static void startPanelsAhead(std::optional<QString> chosenBackupFolder);

private:
    Steps m_steps;
    std::thread m_thread;
    std::exception_ptr m_error;
    bool m_started = false;
    bool m_done = false;
};

} // namespace qb
