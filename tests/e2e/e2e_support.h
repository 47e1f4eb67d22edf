#pragma once

#include "support/async_wait.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace qb::test {

// Runs one backend call to its end (turning the event loop) and gives the flag it reported.
template <typename Call> std::optional<bool> await(Call&& call, int boundMs = 30000);

inline std::u16string u16(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

// The test's own look at the X server: focus, keyboard state, layouts.
class TestDisplay
{
public:
    TestDisplay();
    ~TestDisplay();
    unsigned long activeWindow() const;
    void activate(unsigned long window) const;
    // The window the window manager manages (the one with WM_STATE) that holds the given one.
    unsigned long clientWindowOf(unsigned long window) const;
    // Whether the keyboard focus is on the window or one inside it.
    bool focusWithin(unsigned long window) const;
    // Every keycode's core keysyms, to compare the keymap before and after.
    std::vector<unsigned long> coreKeymap() const;
    std::vector<int> keysDown() const;
    int keycodesWithoutSymbols() const;
    int lockedGroup() const;
    bool capsLocked() const;
    void lockGroup(int group) const;
    void setCapsLock(bool on) const;
    // Presses or releases the key of the keysym, as a user holding it would.
    void setKey(unsigned long keysym, bool down) const;
    // setxkbmap -layout layouts; the group and Caps Lock are reset.
    bool setLayouts(const QString& layouts) const;

private:
    Display* m_display;
};

// A running text sink (a separate X client with a text field).
class Sink
{
public:
    explicit Sink(const QString& title = QStringLiteral("text sink"));
    ~Sink();
    bool started() const { return m_window != 0; }
    unsigned long window() const { return m_window; }
    bool command(const QByteArray& command);
    QString text() const;
    QString hint() const;
    // Waits until the sink holds exactly the expected text. It returns as soon as it does; the
    // bound only limits how long a failure takes. A client reloads its keymap for every key typed
    // on a remapped keycode, so on a busy machine a long text of such keys takes seconds to arrive.
    bool waitForText(const QString& expected, int boundMs = 20000) const;
    // Makes the sink the active window and waits until it is.
    bool focus(const TestDisplay& display);

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    unsigned long m_window = 0;
};

// Another program that owns the clipboard.
class ClipboardOwner
{
public:
    // No text: the rich content (text, HTML, PNG, BMP and JPEG, custom format); else that plain
    // text.
    explicit ClipboardOwner(const QString& text = {});
    ~ClipboardOwner();
    bool started() const { return m_started; }

private:
    QProcess m_process;
    bool m_started = false;
};

// What a separate program sees on the clipboard, as sorted "format<TAB>base64" lines; the
// selection's own targets (TARGETS, TIMESTAMP, ...) are left out.
QStringList dumpClipboard();
QByteArray clipboardFormat(const QStringList& dump, const QString& format);

template <typename Call> std::optional<bool> await(Call&& call, int boundMs)
{
    std::optional<bool> result;
    call([&result](bool ok) { result = ok; });
    if (!waitUntil([&] { return result.has_value(); }, boundMs)) {
        return std::nullopt;
    }
    return result;
}

} // namespace qb::test
