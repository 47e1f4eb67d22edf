/*
 * Keeps the preferences as one JSON object in memory, copies it to a file after every change, and
 * holds a process-wide instance that is opened on first use. Each read looks up the key and checks
 * the JSON type before converting the value. Each write goes through change(), which edits a copy,
 * writes that copy to disk and only then keeps it, so memory and file agree even when the write
 * throws. open() and fromFileBytes() treat a missing file as an empty object and turn unreadable
 * contents into qb::Error.
 */
#include "services/preference_store.h"

#include "utils/async.h"
#include "utils/file_io.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cmath>
#include <mutex>

namespace qb {

namespace {

// The process-wide store, under its lock: any thread may be the first to reach it, and a reset
// may come while another thread holds its copy of the pointer.
struct SharedStore
{
    std::mutex lock;
    std::shared_ptr<PreferenceStore> store;
};

SharedStore& sharedStore()
{
    // A function-local static is built once, on the first call, and its initialisation is
    // thread-safe. So the mutex exists before any thread can lock it.
    static SharedStore shared;
    return shared;
}

Error typeError(const QString& key, const char* expected)
{
    return Error(QStringLiteral("Preference \"%1\" is not %2").arg(key, QString::fromLatin1(expected)));
}

} // namespace

PreferenceStore::PreferenceStore(QString filePath, json::Json values)
    : m_filePath(std::move(filePath)), m_values(std::move(values))
{}

std::shared_ptr<PreferenceStore> PreferenceStore::open(const QString& filePath)
{
    if (!QFileInfo::exists(filePath)) {
        // Nothing is written to disk here: the file first appears with the first change.
        return std::make_shared<PreferenceStore>(filePath, json::Json::object());
    }
    return fromFileBytes(filePath, fileio::readFile(filePath));
}

std::shared_ptr<PreferenceStore> PreferenceStore::fromFileBytes(const QString& filePath,
                                                                const QByteArray& bytes)
{
    json::Json values;
    try {
        values = json::parse(bytes);
    } catch (const json::JsonError& e) {
        // The path stays out of the text, which reaches the log: it holds the user's name.
        throw Error(QStringLiteral("Cannot parse the preference file: ") + QString::fromUtf8(e.what()));
    }
    if (!values.is_object()) {
        throw Error(QStringLiteral("The preference file does not hold a JSON object"));
    }
    return std::make_shared<PreferenceStore>(filePath, std::move(values));
}

QString PreferenceStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/preferences.json");
}

std::shared_ptr<PreferenceStore> PreferenceStore::instance()
{
    SharedStore& shared = sharedStore();
    const std::lock_guard<std::mutex> locked(shared.lock);
    // If open() throws, the lock_guard still releases the lock as the stack unwinds, and store
    // stays empty, so the next call tries to open the file again.
    if (!shared.store) {
        shared.store = open(defaultFilePath());
    }
    return shared.store;
}

void PreferenceStore::resetInstance()
{
    SharedStore& shared = sharedStore();
    const std::lock_guard<std::mutex> locked(shared.lock);
    // Callers that still hold the shared_ptr keep their store alive. Only later calls to
    // instance() open a new one.
    shared.store.reset();
}

const json::Json* PreferenceStore::find(const QString& key) const
{
    const auto it = m_values.find(json::toStd(key));
    // The returned pointer points into m_values, which change() replaces. So it must not be kept
    // across a set or a remove.
    return it == m_values.end() ? nullptr : &*it;
}

bool PreferenceStore::contains(const QString& key) const
{
    return find(key) != nullptr;
}

QStringList PreferenceStore::keys() const
{
    QStringList result;
    for (auto it = m_values.begin(); it != m_values.end(); ++it) {
        result.append(json::toQt(it.key()));
    }
    return result;
}

std::optional<QString> PreferenceStore::stringValue(const QString& key) const
{
    const json::Json* value = find(key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        throw typeError(key, "a text");
    }
    return json::toQt(value->get_ref<const std::string&>());
}

std::optional<double> PreferenceStore::doubleValue(const QString& key) const
{
    const json::Json* value = find(key);
    if (!value) {
        return std::nullopt;
    }
    // Any JSON number passes this check, so a whole number 3 written by setInt reads back here as
    // 3.0.
    if (!value->is_number()) {
        throw typeError(key, "a real");
    }
    return value->get<double>();
}

std::optional<qint64> PreferenceStore::intValue(const QString& key) const
{
    const json::Json* value = find(key);
    if (!value) {
        return std::nullopt;
    }
    // A stored 3.0 is a JSON real, so it fails this check even though its value is a whole number.
    if (!value->is_number_integer()) {
        throw typeError(key, "a whole number");
    }
    return value->get<qint64>();
}

std::optional<bool> PreferenceStore::boolValue(const QString& key) const
{
    const json::Json* value = find(key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_boolean()) {
        throw typeError(key, "a flag");
    }
    return value->get<bool>();
}

void PreferenceStore::setString(const QString& key, const QString& value)
{
    change(key, json::Json(json::toStd(value)));
}

void PreferenceStore::setDouble(const QString& key, double value)
{
    if (!std::isfinite(value)) {
        // JSON has no form for these; writing null would change the value's type.
        throw Error(QStringLiteral("Preference \"%1\" cannot store %2").arg(key, QString::number(value)));
    }
    change(key, json::Json(value));
}

void PreferenceStore::setInt(const QString& key, qint64 value)
{
    change(key, json::Json(static_cast<std::int64_t>(value)));
}

void PreferenceStore::setBool(const QString& key, bool value)
{
    change(key, json::Json(value));
}

void PreferenceStore::remove(const QString& key)
{
    // Removing a key that is not there writes nothing, so the file is not rewritten when nothing
    // changes.
    if (contains(key)) {
        change(key, std::nullopt);
    }
}

void PreferenceStore::change(const QString& key, std::optional<json::Json> value)
{
    // Edit a copy: if writeFile throws, m_values is never reassigned and the store keeps its
    // earlier values.
    json::Json next = m_values;
    if (value) {
        next[json::toStd(key)] = std::move(*value);
    } else {
        next.erase(json::toStd(key));
    }
    writeFile(next);
    m_values = std::move(next);
}

void PreferenceStore::writeFile(const json::Json& values) const
{
    const QString folder = QFileInfo(m_filePath).absolutePath();
    // The folder is made first, so the first write into a support folder that does not exist yet
    // does not fail.
    fileio::makeFolder(folder);
    fileio::writeFile(m_filePath, json::dump(values));
}

} // namespace qb
