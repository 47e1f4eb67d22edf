#pragma once

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <QPair>
#include <QPointer>
#include <QString>

// Xlib's macros clash with Qt's headers, so only its types are named here.
typedef struct _XDisplay Display; // NOLINT(bugprone-reserved-identifier): Xlib's own name

namespace qb {

// Content the program puts on the clipboard itself. It tells when someone asked for the content
// (text or image, not the marks for clipboard managers), so that a paste can wait for the target to
// read it before the clipboard is restored.
class OwnClipboardData final : public QMimeData
{
public:
    bool contentRead() const { return m_contentRead; }
    void forgetReads() { m_contentRead = false; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    mutable bool m_contentRead = false;
};

// The user's clipboard, saved and given back around the program's own pastes. User-interface
// thread only: Qt answers other programs' requests for our content from the event loop.
class X11Clipboard
{
public:
    // qtDisplay: Qt's own connection, to ask the server who owns the selection.
    explicit X11Clipboard(Display* qtDisplay);

    bool snapshot();
    bool markWritten();
    bool restore();

    // Puts the text on the clipboard, marked so that clipboard managers don't record it.
    OwnClipboardData* putText(const QString& text);
    // The content the program last marked as written, in a form that tells when it is read; it is
    // put on the clipboard anew when it was plain QMimeData. nullptr when the clipboard is no longer
    // the program's.
    OwnClipboardData* trackWritten();

private:
    unsigned long selectionOwner() const;
    // Whether the server says the clipboard belongs to a window of our own connection. Qt can
    // believe it owns the clipboard when the server refused its claim (a stale timestamp).
    bool serverSaysOurs() const;
    bool stillOurs() const;

    Display* m_qtDisplay;
    unsigned long m_clipboardAtom;
    bool m_taken = false;
    QList<QPair<QString, QByteArray>> m_formats;
    QPointer<const QMimeData> m_ours;
    const QMimeData* m_oursRaw = nullptr;
    unsigned long m_ownerWindow = 0;
};

} // namespace qb
