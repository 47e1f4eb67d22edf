#pragma once

#include "utils/async.h"
#include "utils/json.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace qb {

// The key-value preference store: one JSON object in a file of the support folder. Values keep
// their type (text, real, whole number, flag); every change is written to disk at once, whole,
// through a save file, so a failed write never leaves a half-written file behind.
class PreferenceStore
{
public:
    // The store kept in filePath. A missing file is an empty store; a file that cannot be read or
    // does not hold a JSON object fails with qb::Error and is left untouched.
    static std::shared_ptr<PreferenceStore> open(const QString& filePath);
    // A store at filePath holding what these bytes of its file say; fails like open().
    static std::shared_ptr<PreferenceStore> fromFileBytes(const QString& filePath, const QByteArray& bytes);

    // "preferences.json" in the support folder.
    static QString defaultFilePath();

    // The process-wide store at defaultFilePath(), opened on first use; fails with qb::Error as
    // open() does. A failed open is not remembered: the next call tries again. Any thread may
    // call it; the store itself has no lock and is read and changed on the user-interface thread.
    static std::shared_ptr<PreferenceStore> instance();
    // Forgets the process-wide store, for tests that move the support folder.
    static void resetInstance();

    QString filePath() const { return m_filePath; }
    bool contains(const QString& key) const;
    QStringList keys() const;

    // Absent keys give nothing; a value stored under another type fails with qb::Error. A whole
    // number reads as a real, never the other way round.
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<qint64> intValue(const QString& key) const;
    std::optional<bool> boolValue(const QString& key) const;

    // Each returns once the file is written and throws qb::Error when it could not be; the stored
    // values then stay as they were before the call.
    void setString(const QString& key, const QString& value);
    void setDouble(const QString& key, double value);
    void setInt(const QString& key, qint64 value);
    void setBool(const QString& key, bool value);
    void remove(const QString& key);

    explicit PreferenceStore(QString filePath, json::Json values);

private:
    const json::Json* find(const QString& key) const;
    void change(const QString& key, std::optional<json::Json> value);
    void writeFile(const json::Json& values) const;

    QString m_filePath;
    json::Json m_values;
};

} // namespace qb
