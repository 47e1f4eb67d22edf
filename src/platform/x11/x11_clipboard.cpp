#include "platform/x11/x11_clipboard.h"

#include "platform/clipboard_marks.h"
#include "utils/log.h"

#include <QClipboard>
#include <QGuiApplication>

#include "platform/x11/x11_properties.h"

#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace qb {

SelectionRequests::SelectionRequests(Display* display, unsigned long clipboardAtom,
                                     unsigned long resourceMask)
    : m_clipboardAtom(clipboardAtom), m_resourceMask(resourceMask)
{
    // A clipboard manager asks for the list of formats and for the marks before it decides to
    // look away; only a request for the content counts as a read. Qt names a mark's target after
    // its format.
    for (const char* target : {"TARGETS", "TIMESTAMP", "SAVE_TARGETS"}) {
        m_notContent.insert(XInternAtom(display, target, False));
    }
    for (const ClipboardMark& mark : kTemporaryClipboardMarks) {
        m_notContent.insert(XInternAtom(display, mark.format, False));
    }
}

bool SelectionRequests::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/)
{
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST) {
        return false;
    }
    const auto* request = static_cast<const xcb_selection_request_event_t*>(message);
    if (request->selection != m_clipboardAtom) {
        return false;
    }
    ++m_count;
    // Qt drops the content when another program takes the clipboard; a request that comes after
    // that is refused.
    if (m_reads && m_watched && m_notContent.count(request->target) == 0) {
        m_reads->add(request->requestor & ~m_resourceMask);
    }
    return false;
}

void SelectionRequests::watch(const QMimeData* content, std::shared_ptr<ClipboardReads> reads)
{
    m_watched = content;
    m_reads = std::move(reads);
}

bool ClipboardReads::by(unsigned long client) const
{
    if (client == 0) {
        return !m_readers.empty();
    }
    return m_readers.count(client) > 0;
}

namespace {

// Targets about the selection itself rather than its content, and the image stand-in Qt adds on
// our side beside the real image formats.
bool isBookkeepingFormat(const QString& format)
{
    static const QStringList skipped{QStringLiteral("TARGETS"), QStringLiteral("MULTIPLE"),
                                     QStringLiteral("TIMESTAMP"), QStringLiteral("SAVE_TARGETS"),
                                     QStringLiteral("application/x-qt-image")};
    return format.isEmpty() || skipped.contains(format);
}

// Every format the owner offers, each once: a program that offers PNG, BMP and JPEG gets all three
// back, each with its own bytes.
QStringList contentFormats(const QStringList& offered)
{
    QStringList formats;
    for (const QString& f : offered) {
        if (!isBookkeepingFormat(f) && !formats.contains(f)) {
            formats.append(f);
        }
    }
    return formats;
}

const xcb_setup_t* qtSetup()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 && x11->connection() ? xcb_get_setup(x11->connection()) : nullptr;
}

} // namespace

X11Clipboard::X11Clipboard(Display* qtDisplay, QClipboard::Mode mode)
    : m_qtDisplay(qtDisplay), m_mode(mode),
      m_clipboardAtom(!qtDisplay                      ? None
                      : mode == QClipboard::Selection ? XInternAtom(qtDisplay, "PRIMARY", False)
                                                      : XInternAtom(qtDisplay, "CLIPBOARD", False))
{
    if (const xcb_setup_t* setup = qtSetup()) {
        m_resourceMask = setup->resource_id_mask;
    }
    if (qGuiApp && m_clipboardAtom != None) {
        m_requests = std::make_shared<SelectionRequests>(qtDisplay, m_clipboardAtom, m_resourceMask);
        qGuiApp->installNativeEventFilter(m_requests.get());
    }
}

X11Clipboard::~X11Clipboard()
{
    if (m_requests && qGuiApp) {
        qGuiApp->removeNativeEventFilter(m_requests.get());
    }
}

unsigned long X11Clipboard::focusedClient() const
{
    if (!m_qtDisplay || m_resourceMask == 0) {
        return 0;
    }
    const Atom active = XInternAtom(m_qtDisplay, "_NET_ACTIVE_WINDOW", False);
    Window window = readWindowProperty(m_qtDisplay, DefaultRootWindow(m_qtDisplay), active).value_or(None);
    if (window == None) {
        // Without a window manager the focus window belongs to the target just as well.
        int revert = 0;
        XGetInputFocus(m_qtDisplay, &window, &revert);
    }
    if (window == None || window == PointerRoot) {
        return 0;
    }
    return window & ~m_resourceMask;
}

unsigned long X11Clipboard::selectionOwner() const
{
    return m_qtDisplay ? XGetSelectionOwner(m_qtDisplay, m_clipboardAtom) : None;
}

bool X11Clipboard::serverSaysOurs() const
{
    if (!m_qtDisplay) {
        return false;
    }
    const xcb_setup_t* setup = qtSetup();
    if (!setup) {
        return false;
    }
    const unsigned long owner = selectionOwner();
    // Every id a client creates carries that client's resource base.
    return owner != None && (owner & ~setup->resource_id_mask) == setup->resource_id_base;
}

bool X11Clipboard::snapshot()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        return false;
    }
    m_formats.clear();
    if (const QMimeData* data = clipboard->mimeData(m_mode)) {
        for (const QString& format : contentFormats(data->formats())) {
            m_formats.append({format, data->data(format)});
        }
    }
    m_taken = true;
    m_ours = nullptr;
    m_oursRaw = nullptr;
    return true;
}

bool X11Clipboard::markWritten()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !owns(*clipboard) || !serverSaysOurs()) {
        return false;
    }
    m_ours = clipboard->mimeData(m_mode);
    m_oursRaw = m_ours.data();
    m_ownerWindow = selectionOwner();
    return m_oursRaw != nullptr;
}

bool X11Clipboard::putText(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        return false;
    }
    auto* data = new QMimeData;
    data->setText(text);
    markTemporary(*data);
    clipboard->setMimeData(data, m_mode);
    // A paste keystroke now would insert whatever the clipboard held before.
    return markWritten();
}

std::optional<ClipboardWatch> X11Clipboard::watchWritten()
{
    if (!m_requests || !stillOurs()) {
        return std::nullopt;
    }
    auto reads = std::make_shared<ClipboardReads>();
    m_requests->watch(m_ours.data(), reads);
    return ClipboardWatch{m_ours, std::move(reads), m_requests};
}

bool X11Clipboard::stillOurs() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && m_oursRaw && m_ours && owns(*clipboard) && clipboard->mimeData(m_mode) == m_oursRaw &&
           selectionOwner() == m_ownerWindow;
}

bool X11Clipboard::owns(const QClipboard& clipboard) const
{
    return m_mode == QClipboard::Selection ? clipboard.ownsSelection() : clipboard.ownsClipboard();
}

bool X11Clipboard::restore()
{
    if (!m_taken) {
        return false;
    }
    m_taken = false;
    const QList<QPair<QString, QByteArray>> formats = std::move(m_formats);
    m_formats.clear();
    const bool ours = stillOurs();
    m_ours = nullptr;
    m_oursRaw = nullptr;
    if (!ours) {
        // Someone copied something after us: that is what the user wants on the clipboard now.
        qbWarning(lcPlatform) << "Clipboard changed meanwhile; not restored";
        return true;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (formats.isEmpty()) {
        clipboard->clear(m_mode);
        return true;
    }
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : formats) {
        data->setData(format, bytes);
    }
    clipboard->setMimeData(data, m_mode);
    return true;
}

} // namespace qb
