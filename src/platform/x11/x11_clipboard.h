#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <QPair>
#include <QPointer>
#include <QString>

#include <memory>
#include <set>

// Xlib's macros clash with Qt's headers, so only its types are named here.
typedef struct _XDisplay Display; // NOLINT(bugprone-reserved-identifier): Xlib's own name

namespace qb {

// Which program the request for the clipboard that Qt is answering comes from. Qt answers a
// request within the event that brings it, and this filter sees each event just before Qt does.
class SelectionRequests final : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit SelectionRequests(unsigned long clipboardAtom) : m_clipboardAtom(clipboardAtom) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // The requesting window of the request being answered, or 0 outside one.
    unsigned long requestor() const { return m_requestor; }
    // How many requests for the clipboard other programs have made so far.
    unsigned long long count() const { return m_count; }

private:
    unsigned long m_clipboardAtom;
    unsigned long m_requestor = 0;
    unsigned long long m_count = 0;
    bool m_clearQueued = false;
};

// The programs that read one content of ours, as resource bases (0: a read outside a request).
// It outlives the content: Qt deletes our content as soon as another program takes the
// clipboard, which a target may do right after its own read.
class ClipboardReads
{
public:
    void add(unsigned long reader) { m_readers.insert(reader); }
    // Whether the program whose windows carry that resource base read the content; with 0, whether
    // anyone did.
    bool by(unsigned long client) const;
    void forget() { m_readers.clear(); }

private:
    std::set<unsigned long> m_readers;
};

// Content the program puts on the clipboard itself. It tells which programs asked for the content
// (text or image, not the marks for clipboard managers), so that a paste can wait for the target
// to read it before the clipboard is restored: a clipboard manager reads every new clipboard too,
// and its read is not the target's.
class OwnClipboardData final : public QMimeData
{
public:
    // requests: where the requestor of a read is found; a read without one counts for any reader.
    explicit OwnClipboardData(std::shared_ptr<const SelectionRequests> requests, unsigned long resourceMask)
        : m_requests(std::move(requests)), m_resourceMask(resourceMask)
    {}

    void forgetReads() { m_reads->forget(); }
    // The reads of this content, still there once the content is gone.
    std::shared_ptr<const ClipboardReads> reads() const { return m_reads; }
    // How many requests for the clipboard other programs have made so far, for this content or any.
    unsigned long long requestCount() const { return m_requests ? m_requests->count() : 0; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    std::shared_ptr<const SelectionRequests> m_requests;
    unsigned long m_resourceMask;
    std::shared_ptr<ClipboardReads> m_reads = std::make_shared<ClipboardReads>();
};

// The user's clipboard, saved and given back around the program's own pastes. User-interface
// thread only: Qt answers other programs' requests for our content from the event loop.
class X11Clipboard
{
public:
    // qtDisplay: Qt's own connection, to ask the server who owns the selection.
    explicit X11Clipboard(Display* qtDisplay);
    ~X11Clipboard();
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    bool snapshot();
    bool markWritten();
    bool restore();

    // Puts the text on the clipboard, marked so that clipboard managers don't record it.
    OwnClipboardData* putText(const QString& text);
    // The content the program last marked as written, in a form that tells when it is read; it is
    // put on the clipboard anew when it was plain QMimeData. nullptr when the clipboard is no longer
    // the program's.
    OwnClipboardData* trackWritten();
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
    OwnClipboardData* newOwnData() const;

    Display* m_qtDisplay;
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
