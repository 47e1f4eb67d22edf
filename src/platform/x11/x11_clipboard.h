#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QClipboard>
#include <QList>
#include <QMimeData>
#include <QPair>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <set>

// Xlib's macros clash with Qt's headers, so only its types are named here.
typedef struct _XDisplay Display; // NOLINT(bugprone-reserved-identifier): Xlib's own name

namespace qb {

// The programs that read one content of ours, as resource bases.
// It outlives the content: Qt deletes our content as soon as another program takes the
// clipboard, which a target may do right after its own read.
class ClipboardReads
{
public:
    void add(unsigned long reader) { m_readers.insert(reader); }
    // Whether the program whose windows carry that resource base read the content; with 0, whether
    // anyone did.
    bool by(unsigned long client) const;

private:
    std::set<unsigned long> m_readers;
};

// The requests for the clipboard that other programs make, seen just before Qt answers each from
// the content it holds. They tell which programs read the content of ours being watched, so that a
// paste can wait for the target to read it before the clipboard is restored: a clipboard manager
// reads every new clipboard too, and its read is not the target's. The watch needs no content of
// a kind of its own, so what the program puts on the clipboard is claimed once, marks and all.
class SelectionRequests final : public QObject, public QAbstractNativeEventFilter
{
public:
    // resourceMask: the part of a window id that tells windows of one client apart.
    SelectionRequests(Display* display, unsigned long clipboardAtom, unsigned long resourceMask);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // Notes in reads the programs that ask for the content (not for its list of formats or for
    // the marks for clipboard managers), for as long as Qt keeps that content.
    void watch(const QMimeData* content, std::shared_ptr<ClipboardReads> reads);
    // How many requests for the clipboard other programs have made so far.
    unsigned long long count() const { return m_count; }

private:
    unsigned long m_clipboardAtom;
    unsigned long m_resourceMask;
    // Targets that ask about the selection or for a mark rather than for the content.
    std::set<unsigned long> m_notContent;
    QPointer<const QMimeData> m_watched;
    std::shared_ptr<ClipboardReads> m_reads;
    unsigned long long m_count = 0;
};

// Content of ours on the clipboard, and the programs that read it since the watch began.
struct ClipboardWatch
{
    // Null once Qt dropped the content: another program took the clipboard.
    QPointer<const QMimeData> content;
    std::shared_ptr<const ClipboardReads> reads;
    std::shared_ptr<const SelectionRequests> requests;
};

// The user's clipboard, saved and given back around the program's own pastes. User-interface
// thread only: Qt answers other programs' requests for our content from the event loop.
class X11Clipboard
{
public:
    // qtDisplay: Qt's own connection, to ask the server who owns the selection. mode: the
    // clipboard, or the PRIMARY selection that some terminals paste from.
    explicit X11Clipboard(Display* qtDisplay, QClipboard::Mode mode = QClipboard::Clipboard);
    ~X11Clipboard();
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    bool snapshot();
    bool markWritten();
    bool restore();

    // Puts the text on the clipboard, marked so that clipboard managers don't record it. False
    // when the server refused the claim: Qt claims with the time of the last event it handled, and
    // a claim older than the current owner's (another program's copy whose notice Qt has not
    // handled yet) has no effect. Qt catches up as it handles events; a later call can succeed.
    bool putText(const QString& text);
    // Starts watching who reads the content the program last marked as written, from now on.
    // Empty when the clipboard is no longer the program's.
    std::optional<ClipboardWatch> watchWritten();
    // The program that has the keyboard focus, as the resource base its windows share (every id a
    // client creates carries its base, and the mask is the same for every client of the server);
    // 0 when no window has the focus.
    unsigned long focusedClient() const;

private:
    unsigned long selectionOwner() const;
    // Whether the server says the clipboard belongs to a window of our own connection. Qt can
    // believe it owns the clipboard when the server refused its claim (a stale timestamp).
    bool serverSaysOurs() const;
    bool stillOurs() const;
    bool owns(const QClipboard& clipboard) const;

    Display* m_qtDisplay;
    QClipboard::Mode m_mode;
    unsigned long m_clipboardAtom;
    bool m_taken = false;
    QList<QPair<QString, QByteArray>> m_formats;
    QPointer<const QMimeData> m_ours;
    const QMimeData* m_oursRaw = nullptr;
    unsigned long m_ownerWindow = 0;
    unsigned long m_resourceMask = 0;
    std::shared_ptr<SelectionRequests> m_requests;
};

} // namespace qb
