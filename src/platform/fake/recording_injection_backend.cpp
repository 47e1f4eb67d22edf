/*
 * Test backend that turns each injection call into an entry in a shared record and answers with
 * the record's flags instead of touching keyboard or clipboard. install() puts a factory in place
 * whose backends all share one record, so a test keeps reading it while the injector owns and
 * replaces backends. Each callback operation reports through done before returning.
 */
#include "platform/fake/recording_injection_backend.h"

namespace qb {

namespace {
QString fromUtf16(const std::u16string& text)
{
    // Copies the UTF-16 units one for one, since QChar and char16_t are both 16-bit units.
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}
} // namespace

QStringList InjectionRecord::names() const
{
    QStringList out;
    for (const Call& c : calls) {
        out.append(c.name);
    }
    return out;
}

RecordingInjectionBackend::RecordingInjectionBackend(std::shared_ptr<InjectionRecord> record)
    : m_record(std::move(record))
{}

bool RecordingInjectionBackend::note(const QString& name, const QString& text, int delayMs)
{
    m_record->calls.append({name, text, delayMs});
    // This one flag answers every call except the snapshot.
    return m_record->succeed;
}

void RecordingInjectionBackend::typeText(const std::u16string& text, int delayMs, Done done)
{
    done(note(QStringLiteral("TypeText"), fromUtf16(text), delayMs));
}

void RecordingInjectionBackend::pasteText(const std::u16string& text, Done done)
{
    done(note(QStringLiteral("PasteText"), fromUtf16(text)));
}

void RecordingInjectionBackend::sendUndoKeystroke(Done done)
{
    done(note(QStringLiteral("SendUndoKeystroke")));
}

void RecordingInjectionBackend::sendPasteKeystroke(Done done)
{
    done(note(QStringLiteral("SendPasteKeystroke")));
}

bool RecordingInjectionBackend::snapshotClipboard()
{
    note(QStringLiteral("SnapshotClipboard"));
    // The snapshot is logged like the rest, but its answer comes from snapshotSucceeds alone.
    return m_record->snapshotSucceeds;
}

bool RecordingInjectionBackend::markClipboardWritten()
{
    return note(QStringLiteral("MarkClipboardWritten"));
}

bool RecordingInjectionBackend::restoreClipboardSnapshot()
{
    return note(QStringLiteral("RestoreClipboardSnapshot"));
}

std::shared_ptr<InjectionRecord> RecordingInjectionBackend::install()
{
    auto record = std::make_shared<InjectionRecord>();
    setInjectionBackendFactory(
        [record](std::string&) { return std::make_unique<RecordingInjectionBackend>(record); });
    return record;
}

} // namespace qb
