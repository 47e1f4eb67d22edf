/*
 * Checks what ButtonOutput::send does with a button's output string: plain text is typed or
 * pasted, and a whole-output token opens a URL or file, sends undo, or pastes an image through the
 * clipboard. The fixture puts a recording injection backend in place of real input, a recording
 * desktop opener in place of opening anything, and a fixed clock whose scheduler records each
 * wait, so each case compares the recorded call names, text, delays, URLs and files.
 * NativeTextInjector is reset when each test is built and torn down so its state does not carry
 * between tests. send() waits for the returned future and gives back the text of any exception it
 * ends with.
 */
#include "services/button_output.h"

#include "platform/clipboard_marks.h"
#include "platform/fake/recording_injection_backend.h"
#include "platform/native_text_injector.h"
#include "stores/settings_state.h"

#include "support/async_wait.h"
#include "support/fake_time.h"
#include "support/recording_desktop_opener.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qb;

namespace {

// A 4×4 red image encoded in the given format, so converted and unconverted sends can be compared
// pixel by pixel.
QByteArray encoded(const char* format)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Decodes and converts to one pixel format so that two encodings of the same image compare equal.
QImage pixels(const QByteArray& bytes)
{
    return QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32);
}

class ButtonOutputTest : public ::testing::Test
{
protected:
    // Automatic speed with a 10 ms typing speed, so typed text is expected with a 10 ms delay.
    ButtonOutputTest()
        : time(QDateTime(QDate(2026, 2, 6), QTime(14, 30))), record(RecordingInjectionBackend::install())
    {
        NativeTextInjector::reset();
        settings.injectionSpeed = InjectionSpeed::automatic;
        settings.autoTypingSpeedMS = 10;
    }
    ~ButtonOutputTest() override { NativeTextInjector::reset(); }

    // Sends and reports the error text, or "" on success.
    QString send(const QString& output)
    {
        QFuture<void> f = ButtonOutput::send(output, settings.outputPace());
        // waitFor lets the future finish; waitForFinished then rethrows any exception the send
        // stored, which is turned into the returned message.
        EXPECT_TRUE(test::waitFor(f));
        try {
            f.waitForFinished();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QStringList openedUrls() const
    {
        QStringList urls;
        for (const QUrl& url : opener.urls) {
            urls.append(url.toString());
        }
        return urls;
    }

    // Cleared before each case so it sees only its own calls, opens and waits.
    void clearRecords()
    {
        record->clear();
        opener.urls.clear();
        opener.files.clear();
        time.scheduler.waits.clear();
    }

    test::ScopedTime time;
    std::shared_ptr<InjectionRecord> record;
    test::RecordingDesktopOpener opener;
    SettingsState settings;
    QTemporaryDir dir;
};

} // namespace

TEST_F(ButtonOutputTest, OutputsAreTypedOpenedOrDropped)
{
    const QString existing = writeFile(QStringLiteral("notes.txt"), "x");
    const QString folder = dir.filePath(QStringLiteral("shots.png"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case
    {
        QString output;
        InjectionSpeed speed;
        QStringList calls;
        QString text;
        int delayMs;
        QStringList urls;
        QStringList files;
    };
    // Automatic speed types text with the set delay, while instant pastes it with none. A token
    // that is the whole output may be surrounded by spaces. A URL without a scheme gets https, a
    // scheme is lowercased, and a malformed URL or a missing file opens nothing.
    const Case cases[] = {
        {QStringLiteral("Hello there"), InjectionSpeed::automatic, {"TypeText"}, "Hello there", 10, {}, {}},
        {QStringLiteral("Hello there"), InjectionSpeed::instant, {"PasteText"}, "Hello there", 0, {}, {}},
        // Only spaces match no token: the text goes out as stored, untrimmed.
        {QStringLiteral("   "), InjectionSpeed::automatic, {"TypeText"}, "   ", 10, {}, {}},
        {QStringLiteral("{{url:https://example.org}}"),
         InjectionSpeed::automatic,
         {},
         "",
         0,
         {"https://example.org"},
         {}},
        {QStringLiteral("{{undo}}"), InjectionSpeed::automatic, {"SendUndoKeystroke"}, "", 0, {}, {}},
        {QString(), InjectionSpeed::automatic, {}, "", 0, {}, {}},
        // A token that is not the whole output is typed as text.
        {QStringLiteral("see {{url:example.org}}"),
         InjectionSpeed::automatic,
         {"PasteText"},
         "see {{url:example.org}}",
         0,
         {},
         {}},
        {QStringLiteral("  {{url:example.org/a?b=1}} "),
         InjectionSpeed::automatic,
         {},
         "",
         0,
         {"https://example.org/a?b=1"},
         {}},
        {QStringLiteral("{{url:http://example.org}}"),
         InjectionSpeed::automatic,
         {},
         "",
         0,
         {"http://example.org"},
         {}},
        {QStringLiteral("{{url:MAILTO:desk@example.org}}"),
         InjectionSpeed::automatic,
         {},
         "",
         0,
         {"mailto:desk@example.org"},
         {}},
        {QStringLiteral("{{url:http://[::1}}"), InjectionSpeed::automatic, {}, "", 0, {}, {}},
        {QStringLiteral("{{file:%1}}").arg(existing), InjectionSpeed::automatic, {}, "", 0, {}, {existing}},
        {QStringLiteral("{{file:%1}}").arg(dir.filePath(QStringLiteral("gone.txt"))),
         InjectionSpeed::automatic,
         {},
         "",
         0,
         {},
         {}},
        // A missing image, or a folder where the image should be, sends nothing, not even the token.
        {QStringLiteral("{{image:%1}}").arg(dir.filePath(QStringLiteral("gone.png"))),
         InjectionSpeed::automatic,
         {},
         "",
         0,
         {},
         {}},
        {QStringLiteral("{{image:%1}}").arg(folder), InjectionSpeed::automatic, {}, "", 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        clearRecords();
        settings.injectionSpeed = c.speed;
        // Every case reports no error, even those that send nothing.
        EXPECT_EQ(send(c.output), "");
        EXPECT_EQ(record->names(), c.calls);
        // Call text and delay are checked only for cases that send text.
        if (!c.text.isEmpty()) {
            EXPECT_EQ(record->calls.value(0).text, c.text);
            EXPECT_EQ(record->calls.value(0).delayMs, c.delayMs);
        }
        EXPECT_EQ(openedUrls(), c.urls);
        EXPECT_EQ(opener.files, c.files);
    }
}

TEST_F(ButtonOutputTest, ImagesArePastedBetweenSnapshotAndRestore)
{
    const QByteArray gif = QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=");
    const QByteArray png = encoded("PNG");
    const QByteArray jpeg = encoded("JPEG");
    const QByteArray bmp = encoded("BMP");
    struct Case
    {
        QString name;
        QByteArray bytes;
        QString mime;
        // Sent as the file's own bytes, else converted to PNG.
        bool unchanged;
    };
    // PNG and JPEG bytes keep their own type; GIF and BMP are converted to PNG under image/png;
    // the type follows the content, so a file without an extension still works.
    const Case cases[] = {
        {QStringLiteral("scan.png"), png, QStringLiteral("image/png"), true},
        {QStringLiteral("photo.JPEG"), jpeg, QStringLiteral("image/jpeg"), true},
        {QStringLiteral("photo.jpg"), jpeg, QStringLiteral("image/jpeg"), true},
        {QStringLiteral("noextension"), png, QStringLiteral("image/png"), true},
        {QStringLiteral("anim.gif"), gif, QStringLiteral("image/png"), false},
        {QStringLiteral("anim"), gif, QStringLiteral("image/png"), false},
        {QStringLiteral("chart.bmp"), bmp, QStringLiteral("image/png"), false},
        // Bytes that are no readable image go out as they are.
        {QStringLiteral("blob"), "not an image", QStringLiteral("image/png"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = writeFile(c.name, c.bytes);
        clearRecords();
        EXPECT_EQ(send(QStringLiteral(" {{image:%1}} ").arg(path)), "");
        // The clipboard is saved, the image is put on it and marked, the paste key is sent, then
        // the saved clipboard is restored.
        EXPECT_EQ(record->names(), (QStringList{"SnapshotClipboard", "MarkClipboardWritten",
                                                "SendPasteKeystroke", "RestoreClipboardSnapshot"}));
        // The scheduler is asked for two 150 ms waits during the paste.
        EXPECT_EQ(time.scheduler.waits, (QList<int>{150, 150}));
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        const QByteArray sent = data->data(c.mime);
        if (c.unchanged) {
            EXPECT_EQ(sent, c.bytes);
        } else {
            // A converted image starts with the PNG signature and decodes to the same pixels as
            // the source.
            EXPECT_TRUE(sent.startsWith("\x89PNG"));
            EXPECT_EQ(pixels(sent), pixels(c.bytes));
        }
        // Each temporary mark must be on the clipboard with its value.
        for (const ClipboardMark& mark : kTemporaryClipboardMarks) {
            EXPECT_EQ(data->data(QString::fromLatin1(mark.format)), QByteArray(mark.value)) << mark.format;
        }
        EXPECT_TRUE(opener.urls.isEmpty());
    }
}
