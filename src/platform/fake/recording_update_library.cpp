#include "platform/fake/recording_update_library.h"

#include <stdexcept>

namespace qb {

void RecordingUpdateLibrary::note(const char* name)
{
    m_record->calls.append(QString::fromLatin1(name));
    if (m_record->failing.contains(QString::fromLatin1(name))) {
        // Thrown after the name is appended, so calls lists attempted calls too; the message
        // reads, for example, "win_sparkle_init failed".
        throw std::runtime_error(std::string(name) + " failed");
    }
}

void RecordingUpdateLibrary::setAppDetails(const std::u16string& companyName, const std::u16string& appName,
                                           const std::u16string& version)
{
    note("win_sparkle_set_app_details");
    m_record->companyName = companyName;
    m_record->appName = appName;
    m_record->version = version;
}

void RecordingUpdateLibrary::setAppcastUrl(const std::string& url)
{
    note("win_sparkle_set_appcast_url");
    m_record->appcastUrl = url;
}

void RecordingUpdateLibrary::setDidFindUpdateCallback(Callback callback)
{
    note("win_sparkle_set_did_find_update_callback");
    // The callback is only kept; nothing here ever invokes it, so tests call it from the record.
    m_record->didFindUpdate = callback;
}

void RecordingUpdateLibrary::setUpdateDismissedCallback(Callback callback)
{
    note("win_sparkle_set_update_dismissed_callback");
    m_record->updateDismissed = callback;
}

void RecordingUpdateLibrary::setUpdateCancelledCallback(Callback callback)
{
    note("win_sparkle_set_update_cancelled_callback");
    m_record->updateCancelled = callback;
}

void RecordingUpdateLibrary::init()
{
    note("win_sparkle_init");
}

void RecordingUpdateLibrary::cleanup()
{
    note("win_sparkle_cleanup");
}

void RecordingUpdateLibrary::setAutomaticCheckForUpdates(int state)
{
    note("win_sparkle_set_automatic_check_for_updates");
    m_record->automaticCheck = state;
}

int RecordingUpdateLibrary::automaticCheckForUpdates()
{
    note("win_sparkle_get_automatic_check_for_updates");
    // Returns what the last set call stored, or 0 before any.
    return m_record->automaticCheck;
}

void RecordingUpdateLibrary::setUpdateCheckInterval(int seconds)
{
    note("win_sparkle_set_update_check_interval");
    m_record->checkInterval = seconds;
}

std::shared_ptr<UpdateLibraryRecord> RecordingUpdateLibrary::install(const std::string& loadError)
{
    auto record = std::make_shared<UpdateLibraryRecord>();
    setUpdateLibraryFactory([record, loadError](std::string& error) -> std::unique_ptr<UpdateLibrary> {
        // A non-empty loadError makes every load fail and leaves libraries uncounted; an empty one
        // loads normally.
        if (!loadError.empty()) {
            error = loadError;
            return nullptr;
        }
        ++record->libraries;
        return std::make_unique<RecordingUpdateLibrary>(record);
    });
    return record;
}

} // namespace qb
