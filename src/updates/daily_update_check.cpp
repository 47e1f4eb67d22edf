#include "updates/daily_update_check.h"

#include "services/preference_keys.h"
#include "services/preference_store.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <algorithm>

namespace qb {

namespace {

DailyUpdateCheck* g_instance = nullptr;

std::optional<QDateTime> readLastCheck(const PreferenceStore& store)
{
    const std::optional<QString> text = store.stringValue(PreferenceKeys::lastUpdateCheck);
    if (!text) {
        return std::nullopt;
    }
    QDateTime when = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!when.isValid()) {
        return std::nullopt;
    }
    return when;
}

} // namespace

DailyUpdateCheck::DailyUpdateCheck(Collaborators collaborators, QObject* parent)
    : QObject(parent), m_collaborators(std::move(collaborators))
{
    if (m_collaborators.store) {
        // A value of another type or a time that does not read counts as never set.
        tryLogged(lcUpdates, "Error reading the automatic update check: ", [this] {
            m_enabled = m_collaborators.store->boolValue(PreferenceKeys::autoUpdateCheck).value_or(true);
        });
        tryLogged(lcUpdates, "Error reading the last update check: ", [this] {
            m_lastCheck = readLastCheck(*m_collaborators.store);
        });
    }
}

DailyUpdateCheck::~DailyUpdateCheck()
{
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

DailyUpdateCheck* DailyUpdateCheck::instance()
{
    return g_instance;
}

void DailyUpdateCheck::setInstance(DailyUpdateCheck* check)
{
    g_instance = check;
}

void DailyUpdateCheck::setEnabled(bool enabled)
{
    if (m_collaborators.store) {
        m_collaborators.store->setBool(PreferenceKeys::autoUpdateCheck, enabled);
    }
    m_enabled = enabled;
    schedule();
}

void DailyUpdateCheck::start()
{
    if (m_started) {
        return;
    }
    m_started = true;
    m_startedAt = Clock::current().now();
    schedule();
}

std::optional<QDateTime> DailyUpdateCheck::nextCheck() const
{
    if (!m_enabled || !m_started) {
        return std::nullopt;
    }
    const QDateTime earliest = m_startedAt.addSecs(std::chrono::seconds(kStartDelay).count());
    // A last check in the future (the clock was set back) is not trusted to postpone the next one.
    if (!m_lastCheck || *m_lastCheck > Clock::current().now()) {
        return earliest;
    }
    return std::max(earliest, m_lastCheck->addSecs(std::chrono::seconds(kInterval).count()));
}

void DailyUpdateCheck::schedule()
{
    const quint64 generation = ++m_generation;
    const std::optional<QDateTime> due = nextCheck();
    if (!due) {
        return;
    }
    const qint64 left = Clock::current().now().msecsTo(*due);
    if (left <= 0) {
        runCheck();
        return;
    }
    const auto wait = std::min<std::chrono::milliseconds>(std::chrono::milliseconds(left), kLongestWait);
    Scheduler::current().delay(wait).then(this, [this, generation] {
        if (generation == m_generation) {
            schedule();
        }
    });
}

void DailyUpdateCheck::runCheck()
{
    // The attempt counts, whatever its outcome: a failing check is not repeated before the next day.
    m_lastCheck = Clock::current().now();
    if (m_collaborators.store) {
        try {
            m_collaborators.store->setString(PreferenceKeys::lastUpdateCheck,
                                             m_lastCheck->toUTC().toString(Qt::ISODateWithMs));
        } catch (...) {
            const QString why = describeError(std::current_exception());
            qbWarning(lcUpdates) << "Error saving the last update check: " << why;
            if (onWriteFailed) {
                onWriteFailed(why);
            }
        }
    }
    schedule();

    if (m_check || !m_collaborators.checkCollaborators) {
        return;
    }
    UpdateService::Collaborators c = m_collaborators.checkCollaborators();
    // This check only reads the feed: the switch is not its business.
    c.readAutoCheck = nullptr;
    c.writeAutoCheck = nullptr;
    auto* check = new UpdateService(std::move(c), this);
    m_check = check;
    check->watch(check, [this, check](const UpdateSectionState& state) {
        // The check is over when it gives its outcome, not when the event loop gets round to
        // deleting it: until then a check that falls due would be taken as still running, skipped
        // and counted as done.
        const auto finish = [this, check] {
            if (m_check == check) {
                m_check = nullptr;
            }
            check->deleteLater();
        };
        switch (state.status) {
        case UpdateCheckStatus::updateAvailable:
            finish();
            if (onUpdateFound) {
                onUpdateFound(state.version.value_or(QString()));
            }
            break;
        case UpdateCheckStatus::upToDate:
        case UpdateCheckStatus::error:
            finish();
            break;
        case UpdateCheckStatus::idle:
        case UpdateCheckStatus::checking:
        case UpdateCheckStatus::downloading:
            break;
        }
    });
    check->checkNow();
}

} // namespace qb
