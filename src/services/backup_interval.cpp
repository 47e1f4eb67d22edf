/*
 * Turns stored text back into an interval and gives each interval its label, its description and
 * the wait between automatic snapshots; each label read back through fromString gives the same
 * interval.
 */
#include "services/backup_interval.h"

namespace qb {

BackupInterval BackupInterval::fromString(const QString& text)
{
    // Only case is ignored, not spaces around the text: the label "On Change" lowers to "on
    // change" and matches, while "Manual Only" matches nothing and reaches manual through the
    // fallback.
    const QString lower = text.toLower();
    if (lower == QLatin1String("onchange") || lower == QLatin1String("on change")) {
        return onChange;
    }
    if (lower == QLatin1String("daily")) {
        return daily;
    }
    if (lower == QLatin1String("weekly")) {
        return weekly;
    }
    return manual;
}

QString BackupInterval::label() const
{
    switch (m_value) {
    case onChange:
        return QStringLiteral("On Change");
    case daily:
        return QStringLiteral("Daily");
    case weekly:
        return QStringLiteral("Weekly");
    case manual:
        break;
    }
    return QStringLiteral("Manual Only");
}

QString BackupInterval::description() const
{
    switch (m_value) {
    case onChange:
        return QStringLiteral("Every time you save");
    case daily:
        return QStringLiteral("Once per day");
    case weekly:
        return QStringLiteral("Once per week");
    case manual:
        break;
    }
    return QStringLiteral("Only when you choose");
}

std::optional<std::chrono::seconds> BackupInterval::interval() const
{
    switch (m_value) {
    case onChange:
        // Even onChange waits 300 seconds (five minutes) after the newest automatic snapshot; a
        // day is 86400 seconds and a week 604800.
        return std::chrono::seconds(300);
    case daily:
        return std::chrono::seconds(86400);
    case weekly:
        return std::chrono::seconds(604800);
    case manual:
        break;
    }
    return std::nullopt;
}

} // namespace qb
