#pragma once

#include "platform/injection_backend.h"

#include <QList>
#include <QString>

#include <memory>

namespace qb {

// Records what would have been typed or pasted, for tests without a screen. The record outlives
// the backend, which the injector owns.
struct InjectionRecord
{
    struct Call
    {
        QString name; // the export: "TypeText", "PasteText", "SendUndoKeystroke", ...
        QString text; // the text of TypeText and PasteText
        int delayMs = 0;
    };
    QList<Call> calls;
    // The flag each export reports; tests flip them to simulate failures.
    bool succeed = true;
    bool snapshotSucceeds = true;

    QStringList names() const;
    void clear() { calls.clear(); }
};

class RecordingInjectionBackend final : public InjectionBackend
{
public:
    explicit RecordingInjectionBackend(std::shared_ptr<InjectionRecord> record);

    void typeText(const std::u16string& text, int delayMs, Done done) override;
    void pasteText(const std::u16string& text, Done done) override;
    void sendUndoKeystroke(Done done) override;
    void sendPasteKeystroke(Done done) override;
    bool snapshotClipboard() override;
    bool markClipboardWritten() override;
    bool restoreClipboardSnapshot() override;

    // Installs a factory that makes recording backends sharing the returned record.
    static std::shared_ptr<InjectionRecord> install();

private:
    bool note(const QString& name, const QString& text = {}, int delayMs = 0);
    std::shared_ptr<InjectionRecord> m_record;
};

} // namespace qb
