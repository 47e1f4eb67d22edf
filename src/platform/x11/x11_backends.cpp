#include "platform/platform_backends.h"

#include "platform/x11/x11_injection_backend.h"
#include "platform/x11/x11_session_end.h"
#include "platform/x11/x11_window_backend.h"

#include <fontconfig/fontconfig.h>

#include <system_error>
#include <thread>

namespace qb {

namespace {

// Never destroyed: a program that exits before joining it must not end in std::terminate.
std::thread& warmUpThread()
{
    static auto* thread = new std::thread;
    return *thread;
}

} // namespace

void installPlatformBackends()
{
    setInjectionBackendFactory([](std::string& error) -> std::unique_ptr<InjectionBackend> {
        return X11InjectionBackend::create(error);
    });
    setWindowBackendFactory(makeX11WindowBackend);
    quitOnSessionEnd();
}

void startPlatformWarmUp()
{
    // Qt's first font look-up makes fontconfig parse its XML configuration and caches, a good
    // part of the time before the first frame. Done here first, it overlaps the connection to
    // the display; Qt's own FcInit() then finds the configuration loaded. Should this fail, Qt
    // simply reads it again.
    try {
        warmUpThread() = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to spare: Qt reads the configuration itself, as it would without this.
    }
}

void finishPlatformWarmUp()
{
    if (warmUpThread().joinable()) {
        warmUpThread().join();
    }
}

} // namespace qb
