#pragma once

#include "updates/update_library.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace qb {

// What the update library was asked, for tests. The record outlives the library.
struct UpdateLibraryRecord
{
    // One entry per call, by the library's own function names ("win_sparkle_init", ...).
    QStringList calls;
    std::u16string companyName;
    std::u16string appName;
    std::u16string version;
    std::string appcastUrl;
    int automaticCheck = 0;
    int checkInterval = 0;
    UpdateLibrary::Callback didFindUpdate = nullptr;
    UpdateLibrary::Callback updateDismissed = nullptr;
    UpdateLibrary::Callback updateCancelled = nullptr;
    // Functions that throw when called; tests fill it to simulate failures.
    QSet<QString> failing;
    int libraries = 0; // how many times the library was loaded
};

class RecordingUpdateLibrary final : public UpdateLibrary
{
public:
    explicit RecordingUpdateLibrary(std::shared_ptr<UpdateLibraryRecord> record) : m_record(std::move(record))
    {}

    void setAppDetails(const std::u16string& companyName, const std::u16string& appName,
                       const std::u16string& version) override;
    void setAppcastUrl(const std::string& url) override;
    void setDidFindUpdateCallback(Callback callback) override;
    void setUpdateDismissedCallback(Callback callback) override;
    void setUpdateCancelledCallback(Callback callback) override;
    void init() override;
    void cleanup() override;
    void setAutomaticCheckForUpdates(int state) override;
    int automaticCheckForUpdates() override;
    void setUpdateCheckInterval(int seconds) override;

    // Installs a factory that loads recording libraries sharing the returned record; with
    // loadError set, loading fails with that text.
    static std::shared_ptr<UpdateLibraryRecord> install(const std::string& loadError = {});

private:
    void note(const char* name);
    std::shared_ptr<UpdateLibraryRecord> m_record;
};

} // namespace qb
