#pragma once

// Deliberately free of Qt: the Windows backend is plain Win32 and includes only this header.

#include <functional>
#include <memory>
#include <string>

namespace qb {

// The functions of the update library that the system calls. A backend reports a failure by
// throwing std::exception.
class UpdateLibrary
{
public:
    // Called on the library's own thread.
    using Callback = void (*)();

    virtual ~UpdateLibrary() = default;

    virtual void setAppDetails(const std::u16string& companyName, const std::u16string& appName,
                               const std::u16string& version) = 0;
    virtual void setAppcastUrl(const std::string& url) = 0;
    virtual void setDidFindUpdateCallback(Callback callback) = 0;
    virtual void setUpdateDismissedCallback(Callback callback) = 0;
    virtual void setUpdateCancelledCallback(Callback callback) = 0;
    virtual void init() = 0;
    virtual void cleanup() = 0;
    virtual void setAutomaticCheckForUpdates(int state) = 0;
    virtual int automaticCheckForUpdates() = 0;
    virtual void setUpdateCheckInterval(int seconds) = 0;
};

// Loads the library; on failure returns nullptr and describes why in error.
using UpdateLibraryFactory = std::function<std::unique_ptr<UpdateLibrary>(std::string& error)>;

// Installed by platforms that have the library; elsewhere it is reported as not available.
void setUpdateLibraryFactory(UpdateLibraryFactory factory);

} // namespace qb
