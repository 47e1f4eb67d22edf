#pragma once

#include <optional>

#include "services/preference_store.h"

#include <QByteArray>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <type_traits>

namespace qb::test {

// Points the support folder at a fresh temporary folder for the lifetime of the object, and
// drops the process-wide preference store so that it is opened again from there.
class ScopedSupportFolder
{
public:
    ScopedSupportFolder()
        : m_previous(qgetenv("XDG_DATA_HOME")), m_hadPrevious(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
        PreferenceStore::resetInstance();
    }
    ~ScopedSupportFolder()
    {
        PreferenceStore::resetInstance();
        if (m_hadPrevious) {
            qputenv("XDG_DATA_HOME", m_previous);
        } else {
            qunsetenv("XDG_DATA_HOME");
        }
    }
    ScopedSupportFolder(const ScopedSupportFolder&) = delete;
    ScopedSupportFolder& operator=(const ScopedSupportFolder&) = delete;

    // The temporary folder itself, for files that must lie outside the support folder.
    QString scratch() const { return m_dir.path(); }
    QString supportFolder() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};

// Whether a finished future failed; the exception's text lands in message.
template <typename T> bool failed(QFuture<T> future, QString* message = nullptr)
{
    try {
        future.waitForFinished();
        if constexpr (!std::is_void_v<T>) {
            (void)future.result();
        }
    } catch (const std::exception& e) {
        if (message) {
            *message = QString::fromUtf8(e.what());
        }
        return true;
    }
    return false;
}

// Whether the call throws; the exception's text lands in message.
template <typename F> bool throws(F&& call, QString* message = nullptr)
{
    try {
        call();
    } catch (const std::exception& e) {
        if (message) {
            *message = QString::fromUtf8(e.what());
        }
        return true;
    }
    return false;
}

// The text of what the call throws; nothing when it returns.
template <typename F> std::optional<QString> thrownBy(F&& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

} // namespace qb::test
