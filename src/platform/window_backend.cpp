/*
 * Holds the process-wide window backend and the factory that makes it. windowBackend builds the
 * backend on first use and keeps it. setWindowBackendFactory replaces the factory and drops the
 * current backend, so the next use builds from the new factory.
 */
#include "platform/window_backend.h"

namespace qb {

namespace {

// Stands in where no platform backend is installed: nothing changes.
class NoWindowBackend final : public WindowBackend
{
public:
    std::intptr_t readExtendedStyle(NativeWindow) override { return 0; }
    void writeExtendedStyle(NativeWindow, std::intptr_t) override {}
    void requestFocus(NativeWindow, Done done) override { done(false); }
    WindowRect windowRect(NativeWindow) override { return {}; }
    void setWindowPos(NativeWindow, int, int, int, int) override {}
    unsigned dpiForWindow(NativeWindow) override { return 0; }
    NativeWindow foregroundWindow() override { return 0; }
    int setForegroundWindow(NativeWindow) override { return 0; }
    bool windowExists(NativeWindow) override { return false; }
};

WindowBackendFactory& windowBackendFactory()
{
    static WindowBackendFactory factory;
    return factory;
}

std::unique_ptr<WindowBackend>& currentBackend()
{
    static std::unique_ptr<WindowBackend> backend;
    return backend;
}

} // namespace

void setWindowBackendFactory(WindowBackendFactory factory)
{
    windowBackendFactory() = std::move(factory);
    currentBackend().reset();
}

WindowBackend& windowBackend()
{
    auto& backend = currentBackend();
    if (!backend) {
        if (windowBackendFactory()) {
            backend = windowBackendFactory()();
        }
        // A missing factory, or one returning null, falls back to NoWindowBackend, which is kept
        // until the factory is set again; the factory is not retried in between.
        if (!backend) {
            backend = std::make_unique<NoWindowBackend>();
        }
    }
    return *backend;
}

} // namespace qb
