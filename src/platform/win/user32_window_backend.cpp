/*
 * Implements WindowBackend on top of user32, looking each function up lazily. The private function
 * template loads user32.dll from the system folder on the first call that needs it and caches each
 * found address in its own member slot. Every public method fetches its function through that
 * template and falls back to a neutral result (0, an all-zero rectangle, or no action) when the
 * library or the export cannot be found. The module handle is kept for the backend's lifetime and
 * freed in the destructor only if it was ever loaded.
 */
#include "platform/win/user32_window_backend.h"

#include <windows.h>

#include <cstdint>

namespace qb {

namespace {

// Our own declarations of the user32 functions (64-bit: handles and long values are
// pointer-sized, other integers 32-bit).
using GetWindowLongPtrWFn = LONG_PTR(WINAPI*)(HWND window, int index);
using SetWindowLongPtrWFn = LONG_PTR(WINAPI*)(HWND window, int index, LONG_PTR value);
using GetWindowRectFn = BOOL(WINAPI*)(HWND window, RECT* rect);
using SetWindowPosFn = BOOL(WINAPI*)(HWND window, HWND after, int x, int y, int width, int height,
                                     UINT flags);
using GetDpiForWindowFn = UINT(WINAPI*)(HWND window);
using GetForegroundWindowFn = HWND(WINAPI*)();
using SetForegroundWindowFn = BOOL(WINAPI*)(HWND window);
using IsWindowFn = BOOL(WINAPI*)(HWND window);

constexpr int kExtendedStyleIndex = -20; // GWL_EXSTYLE
// SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER: keeps the z-order, does not activate.
constexpr UINT kMoveWithoutActivating = 0x0214;

class User32WindowBackend final : public WindowBackend
{
public:
    ~User32WindowBackend() override
    {
        if (m_user32) {
            FreeLibrary(m_user32);
        }
    }

    std::intptr_t readExtendedStyle(NativeWindow window) override
    {
        auto get = function<GetWindowLongPtrWFn>("GetWindowLongPtrW", m_getWindowLongPtr);
        // A missing export reads as style 0, the same as a window with no extended bits set.
        return get ? static_cast<std::intptr_t>(get(hwnd(window), kExtendedStyleIndex)) : 0;
    }

    void writeExtendedStyle(NativeWindow window, std::intptr_t style) override
    {
        if (auto set = function<SetWindowLongPtrWFn>("SetWindowLongPtrW", m_setWindowLongPtr)) {
            set(hwnd(window), kExtendedStyleIndex, static_cast<LONG_PTR>(style));
        }
    }

    // Focus goes through setForegroundWindow, and done is called synchronously with whether the
    // window came to the front.
    void requestFocus(NativeWindow window, Done done) override { done(setForegroundWindow(window) != 0); }

    WindowRect windowRect(NativeWindow window) override
    {
        // Starts at all zeros so that, when GetWindowRect cannot be found, the caller sees a
        // zero-sized rectangle at the origin; WindowHelper::getWindowBounds then reports width and
        // height 0.
        RECT rect{0, 0, 0, 0};
        if (auto get = function<GetWindowRectFn>("GetWindowRect", m_getWindowRect)) {
            get(hwnd(window), &rect);
        }
        return {static_cast<std::int32_t>(rect.left), static_cast<std::int32_t>(rect.top),
                static_cast<std::int32_t>(rect.right), static_cast<std::int32_t>(rect.bottom)};
    }

    void setWindowPos(NativeWindow window, int x, int y, int width, int height) override
    {
        if (auto set = function<SetWindowPosFn>("SetWindowPos", m_setWindowPos)) {
            set(hwnd(window), nullptr, x, y, width, height, kMoveWithoutActivating);
        }
    }

    unsigned dpiForWindow(NativeWindow window) override
    {
        // Missing before Windows 10 version 1607: then the DPI is unknown.
        auto get = function<GetDpiForWindowFn>("GetDpiForWindow", m_getDpiForWindow);
        return get ? static_cast<unsigned>(get(hwnd(window))) : 0;
    }

    NativeWindow foregroundWindow() override
    {
        auto get = function<GetForegroundWindowFn>("GetForegroundWindow", m_getForegroundWindow);
        return get ? reinterpret_cast<NativeWindow>(get()) : 0;
    }

    int setForegroundWindow(NativeWindow window) override
    {
        auto set = function<SetForegroundWindowFn>("SetForegroundWindow", m_setForegroundWindow);
        return set ? static_cast<int>(set(hwnd(window))) : 0;
    }

    bool windowExists(NativeWindow window) override
    {
        auto isWindow = function<IsWindowFn>("IsWindow", m_isWindow);
        // A NativeWindow of 0 is reported as not existing without calling IsWindow.
        return isWindow && window != 0 && isWindow(hwnd(window)) != 0;
    }

private:
    // NativeWindow is a pointer-sized integer holding the HWND's bits, so the cast both ways loses
    // nothing.
    static HWND hwnd(NativeWindow window) { return reinterpret_cast<HWND>(window); }

    template <typename Fn> Fn function(const char* name, Fn& slot)
    {
        // A cached address returns at once; a failed lookup leaves the slot null, so the lookup is
        // tried again on every later call.
        if (slot) {
            return slot;
        }
        if (!m_user32) {
            // LOAD_LIBRARY_SEARCH_SYSTEM32 limits the search to the system folder; if loading
            // fails, m_user32 stays null and the next call tries again.
            m_user32 = LoadLibraryExW(L"user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
            if (!m_user32) {
                return nullptr;
            }
        }
        if (FARPROC address = GetProcAddress(m_user32, name)) {
            slot = reinterpret_cast<Fn>(reinterpret_cast<void*>(address));
        }
        return slot;
    }

    HMODULE m_user32 = nullptr;
    GetWindowLongPtrWFn m_getWindowLongPtr = nullptr;
    SetWindowLongPtrWFn m_setWindowLongPtr = nullptr;
    GetWindowRectFn m_getWindowRect = nullptr;
    SetWindowPosFn m_setWindowPos = nullptr;
    GetDpiForWindowFn m_getDpiForWindow = nullptr;
    GetForegroundWindowFn m_getForegroundWindow = nullptr;
    SetForegroundWindowFn m_setForegroundWindow = nullptr;
    IsWindowFn m_isWindow = nullptr;
};

} // namespace

std::unique_ptr<WindowBackend> makeUser32WindowBackend()
{
    return std::make_unique<User32WindowBackend>();
}

} // namespace qb
