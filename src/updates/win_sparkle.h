#pragma once

#include "updates/update_feed.h"
#include "updates/update_library.h"

#include <QString>

#include <functional>

namespace qb {

// The bridge to the update library, which checks the feed on its own schedule and offers
// updates in its own windows. No operation throws; failures go to the debug log.
class WinSparkle
{
public:
    // Run on the user-interface thread when the library has found an update, and when its
    // update window was dismissed or cancelled.
    static inline std::function<void()> onUpdateFound;
    static inline std::function<void()> onUpdateClosed;

    // Loads and starts the library on the given feed; false when it is not available or did not
    // start.
    static bool initialize(const QString& version,
                           const QString& feedUrl = QString::fromLatin1(kUpdateFeedUrl));
    // Whether this platform has an update library at all (Linux has none, by design).
    static bool isAvailable();
    // Once a day.
    static void setUpdateCheckInterval();
    static void setAutomaticCheckEnabled(bool enabled);
    static bool getAutomaticCheckEnabled();
    // Stops the library and drops its callbacks; later calls fail until the next initialize.
    static void cleanup();

    static constexpr int kUpdateCheckIntervalSeconds = 86400;

private:
    // The library's callbacks, on its own thread: each hands its hook to the UI thread.
    static void onDidFindUpdate();
    static void onUpdateDismissed();
    static void onUpdateCancelled();
};

} // namespace qb
