#pragma once

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace qb {

// How often automatic snapshots are taken. Stored by its label.
class BackupInterval
{
public:
    enum Value
    {
        onChange,
        daily,
        weekly,
        manual
    };

    constexpr BackupInterval(Value value = onChange) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    static QList<BackupInterval> values() { return {onChange, daily, weekly, manual}; }

    // Lower-cases the text: "onchange" or "on change", "daily", "weekly"; anything else is manual.
    static BackupInterval fromString(const QString& text);

    QString label() const;
    QString description() const;
    // Time that must pass since the newest automatic snapshot; none for manual.
    std::optional<std::chrono::seconds> interval() const;

private:
    Value m_value;
};

} // namespace qb
