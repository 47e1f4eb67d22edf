#pragma once

#include "updates/update_service.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace qb {

class PreferenceStore;

// The automatic update check where no update library does it: once a day, through the update
// section's own reading of the feed. The user's choice and the time of the last check are kept in
// the preference store, so the choice survives a restart and a restart within the day does not
// check again. Time comes from the current clock and scheduler.
class DailyUpdateCheck : public QObject
{
public:
    static constexpr std::chrono::hours kInterval{24};
    // The program's start stays quiet: a check that is due waits this long.
    static constexpr std::chrono::minutes kStartDelay{5};
    // The longest single wait: the clock is read again after each, so a machine that slept through
    // the due time checks soon after it wakes.
    static constexpr std::chrono::hours kLongestWait{1};

    struct Collaborators
    {
        // Null when the store could not be opened: the choice then lasts until the process ends.
        std::shared_ptr<PreferenceStore> store;
        // What one check reads and compares with; made afresh for each check.
        std::function<UpdateService::Collaborators()> checkCollaborators;
    };

    explicit DailyUpdateCheck(Collaborators collaborators, QObject* parent = nullptr);
    ~DailyUpdateCheck() override;

    // The program's own, or null where the update library checks instead.
    static DailyUpdateCheck* instance();
    // Installs the program's own (not owned); nullptr removes it.
    static void setInstance(DailyUpdateCheck* check);

    // On until the user turns it off.
    bool isEnabled() const { return m_enabled; }
    // Keeps the choice and arms or stops the schedule. Throws qb::Error when the choice could not
    // be stored; it then stays as it was.
    void setEnabled(bool enabled);
    // Arms the first wait; before it nothing is checked.
    void start();

    std::optional<QDateTime> lastCheck() const { return m_lastCheck; }
    // When the next check is due, or none while switched off.
    std::optional<QDateTime> nextCheck() const;

    // A check found a newer version: its short version.
    std::function<void(const QString& version)> onUpdateFound;
    // The time of a check could not be stored: the reason.
    std::function<void(const QString& why)> onWriteFailed;

private:
    void schedule();
    void runCheck();

    Collaborators m_collaborators;
    bool m_enabled = true;
    bool m_started = false;
    std::optional<QDateTime> m_lastCheck;
    QDateTime m_startedAt;
    // Each arming gets its own number; a wait armed before is ignored when it ends.
    quint64 m_generation = 0;
    // The check under way; null from the moment it gives its outcome.
    QPointer<UpdateService> m_check;
};

} // namespace qb
