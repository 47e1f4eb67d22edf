#include "platform/platform_backends.h"

#include "platform/x11/x11_injection_backend.h"
#include "platform/x11/x11_window_backend.h"

namespace qb {

void installPlatformBackends()
{
    setInjectionBackendFactory([](std::string& error) -> std::unique_ptr<InjectionBackend> {
        return X11InjectionBackend::create(error);
    });
    setWindowBackendFactory(makeX11WindowBackend);
}

} // namespace qb
