#include "backend_fixture.h"

#include "platform/x11/x11_injection_backend.h"

#include "platform/clipboard_marks.h"
#include "text_targets.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace qb::test {
namespace {

class ClipboardTest : public BackendTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display.setLayouts(QStringLiteral("us")));
        BackendTest::SetUp();
    }
};

TEST_F(ClipboardTest, PasteRestoresEveryFormatByteForByte)
{
    ClipboardOwner owner;
    ASSERT_TRUE(owner.started());
    const QStringList before = dumpClipboard();
    for (const char* format : {"text/plain", "text/html", "image/png", "image/bmp", "image/jpeg",
                               "application/x-quillbeam-test"}) {
        ASSERT_TRUE(before.filter(QString::fromLatin1(format) + QLatin1Char('\t')).size() == 1)
            << format << " missing from " << before.join(QLatin1Char('\n')).toStdString();
    }

    const auto ok = await([&](auto done) { backend->pasteText(u"Pasted über 😀", done); });
    ASSERT_TRUE(ok.has_value());
    EXPECT_TRUE(*ok);
    EXPECT_TRUE(sink->waitForText(QStringLiteral("Pasted über 😀"))) << sink->text().toStdString();
    // Clipboard managers are told not to keep what we pasted.
    EXPECT_EQ(sink->hint(), QStringLiteral("secret"));
    EXPECT_EQ(dumpClipboard().join(QLatin1Char('\n')).toStdString(),
              before.join(QLatin1Char('\n')).toStdString());
    EXPECT_TRUE(display.keysDown().empty());
}

TEST_F(ClipboardTest, PasteLeavesAClipboardTakenMeanwhileAlone)
{
    ClipboardOwner owner;
    ASSERT_TRUE(owner.started());
    ASSERT_TRUE(sink->command("steal"));

    const auto ok = await([&](auto done) { backend->pasteText(u"mine", done); });
    ASSERT_TRUE(ok.has_value());
    EXPECT_TRUE(sink->waitForText(QStringLiteral("mine")));
    EXPECT_EQ(clipboardFormat(dumpClipboard(), QStringLiteral("text/plain")),
              QByteArray("stolen by the sink"));
}

TEST_F(ClipboardTest, PasteKeepsAnEmptyClipboardEmpty)
{
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(waitUntil([] { return dumpClipboard().isEmpty(); }));
    const auto ok = await([&](auto done) { backend->pasteText(u"into nothing", done); });
    EXPECT_EQ(ok, std::optional<bool>(true));
    EXPECT_TRUE(sink->waitForText(QStringLiteral("into nothing")));
    EXPECT_EQ(dumpClipboard().join(QLatin1Char('\n')).toStdString(), "");
}

TEST_F(ClipboardTest, SnapshotIsNotRestoredOverAnotherProgramsCopy)
{
    ClipboardOwner owner;
    ASSERT_TRUE(owner.started());
    ASSERT_TRUE(backend->snapshotClipboard());
    // The server refuses a claim whose timestamp is older than the current owner's; Qt's clock
    // catches up as events arrive, so a busy machine may need a second try.
    ASSERT_TRUE(waitUntil([this] {
        QGuiApplication::clipboard()->setText(QStringLiteral("ours for a moment"));
        return backend->markClipboardWritten();
    }));

    ClipboardOwner user(QStringLiteral("copied by the user"));
    ASSERT_TRUE(user.started());
    ASSERT_TRUE(waitUntil([] { return !QGuiApplication::clipboard()->ownsClipboard(); }));
    backend->restoreClipboardSnapshot();
    EXPECT_EQ(clipboardFormat(dumpClipboard(), QStringLiteral("text/plain")),
              QByteArray("copied by the user"));
}

// As an image button does: the image, marked, on the clipboard, the paste keystroke, the restore.
// The keystroke goes out on the very content the button put there: each claim is a new clipboard
// to a clipboard manager, and one more right before the keystroke has it read the content again
// while the paste runs. The keystroke is reported once the target has read it.
TEST_F(ClipboardTest, AnImagePasteGoesOutOnTheContentItWasGiven)
{
    ClipboardOwner owner;
    ASSERT_TRUE(owner.started());
    const QStringList before = dumpClipboard();

    ASSERT_TRUE(backend->snapshotClipboard());
    QPointer<QMimeData> image;
    ASSERT_TRUE(waitUntil([&] {
        image = new QMimeData;
        image->setData(QStringLiteral("image/png"), clipboardFormat(before, QStringLiteral("image/png")));
        image->setText(QStringLiteral("an image's text"));
        markTemporary(*image);
        QGuiApplication::clipboard()->setMimeData(image);
        return backend->markClipboardWritten();
    }));
    EXPECT_EQ(await([&](auto done) { backend->sendPasteKeystroke(done); }), std::optional<bool>(true));
    EXPECT_TRUE(image && QGuiApplication::clipboard()->mimeData() == image.data());
    EXPECT_EQ(sink->hint(), QStringLiteral("secret"));

    EXPECT_TRUE(backend->restoreClipboardSnapshot());
    EXPECT_TRUE(sink->waitForText(QStringLiteral("an image's text"))) << sink->text().toStdString();
    EXPECT_EQ(dumpClipboard().join(QLatin1Char('\n')).toStdString(),
              before.join(QLatin1Char('\n')).toStdString());
}

// CopyQ, the clipboard manager, on the test's display with a history of its own.
class CopyQ
{
public:
    CopyQ() : m_program(QStandardPaths::findExecutable(QStringLiteral("copyq")))
    {
        if (m_program.isEmpty() || !m_home.isValid()) {
            return;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* folder : {"config", "data", "runtime"}) {
            QDir(m_home.path()).mkdir(QString::fromLatin1(folder));
        }
        QFile::setPermissions(m_home.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(m_program, {session()});
        m_started = m_server.waitForStarted() &&
                    waitUntil(
                        [this] {
                            return call({QStringLiteral("eval"), QStringLiteral("monitoring()")}) == "true";
                        },
                        20000);
    }
    ~CopyQ()
    {
        if (m_server.state() != QProcess::NotRunning) {
            call({QStringLiteral("exit")});
            if (!m_server.waitForFinished(5000)) {
                m_server.kill();
                m_server.waitForFinished();
            }
        }
    }

    bool installed() const { return !m_program.isEmpty(); }
    bool started() const { return m_started; }

    // Its clipboard monitor may come up a moment after the server answers: the user copies again
    // until the copy is recorded. The last copy stays on the clipboard while the owner lives.
    bool recordsACopy(std::optional<ClipboardOwner>& user, const QString& text = QString())
    {
        const QString recorded = text.isNull() ? QStringLiteral("Befund: unauffällig ✓") : text;
        for (int attempt = 0; attempt < 3; ++attempt) {
            user.reset();
            user.emplace(text);
            if (user->started() && waitUntil([&] { return history().contains(recorded); }, 5000)) {
                return true;
            }
        }
        return false;
    }

    // The texts of the history, newest first; an item without text counts as "".
    QStringList history()
    {
        const QByteArray json = call(
            {QStringLiteral("eval"),
             QStringLiteral(
                 "var t = []; for (var i = 0; i < size(); ++i) t.push(str(read(i))); JSON.stringify(t)")});
        QStringList items;
        for (const QJsonValue& item : QJsonDocument::fromJson(json).array()) {
            items.append(item.toString());
        }
        return items;
    }

private:
    QString session() const
    {
        return QStringLiteral("--session=qbe2e%1").arg(QCoreApplication::applicationPid());
    }

    QByteArray call(QStringList arguments)
    {
        QProcess client;
        client.setProcessEnvironment(m_server.processEnvironment());
        arguments.prepend(session());
        client.start(m_program, arguments);
        if (!client.waitForFinished(10000)) {
            client.kill();
            client.waitForFinished();
            return {};
        }
        return client.readAllStandardOutput().trimmed();
    }

    QString m_program;
    QTemporaryDir m_home;
    QProcess m_server;
    bool m_started = false;
};

// What a button pastes for a moment is no copy of the user's: a clipboard manager records the
// user's copies and none of the pasted texts or images.
TEST_F(ClipboardTest, AClipboardManagerKeepsNoneOfWhatIsPasted)
{
    CopyQ manager;
    if (!manager.installed()) {
        GTEST_SKIP() << "copyq is not installed (scripts/install-deps.sh installs it)";
    }
    ASSERT_TRUE(manager.started());
    std::optional<ClipboardOwner> user;
    ASSERT_TRUE(manager.recordsACopy(user, QStringLiteral("copied by the user")));

    const auto typed = await([&](auto done) { backend->pasteText(u"pasted by a button", done); });
    EXPECT_EQ(typed, std::optional<bool>(true));
    EXPECT_TRUE(sink->waitForText(QStringLiteral("pasted by a button")));

    // As an image button does: its bytes marked on the clipboard, the paste keystroke, the restore.
    ASSERT_TRUE(backend->snapshotClipboard());
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
    ASSERT_TRUE(waitUntil([&] {
        auto* image = new QMimeData;
        image->setData(QStringLiteral("image/png"), png);
        image->setText(QStringLiteral("an image's text"));
        markTemporary(*image);
        QGuiApplication::clipboard()->setMimeData(image);
        return backend->markClipboardWritten();
    }));
    EXPECT_EQ(await([&](auto done) { backend->sendPasteKeystroke(done); }), std::optional<bool>(true));
    EXPECT_TRUE(backend->restoreClipboardSnapshot());

    // The manager looks at each new owner several times over about a second.
    EXPECT_FALSE(waitUntil(
        [&] {
            const QStringList items = manager.history();
            return items.contains(QStringLiteral("pasted by a button")) ||
                   items.contains(QStringLiteral("an image's text"));
        },
        2000))
        << manager.history().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(manager.history().value(0).toStdString(), "copied by the user");
}

// A clipboard manager reads every new clipboard, a button's paste included. Its read is not the
// target's: a busy target that asks late must still get the button's text, not the user's
// clipboard restored too early, and the user's clipboard must come back whole after it.
TEST_F(ClipboardTest, ALateTargetGetsThePasteWhileAClipboardManagerReadsToo)
{
    CopyQ manager;
    if (!manager.installed()) {
        GTEST_SKIP() << "copyq is not installed (scripts/install-deps.sh installs it)";
    }
    ASSERT_TRUE(manager.started());
    std::optional<ClipboardOwner> user;
    ASSERT_TRUE(manager.recordsACopy(user));
    const QStringList before = dumpClipboard();

    for (const char* text : {"pasted by a button", "and once more"}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(sink->command("clear"));
        ASSERT_TRUE(sink->command("slow"));
        const auto ok = await([&](auto done) { backend->pasteText(u16(QString::fromUtf8(text)), done); });
        EXPECT_EQ(ok, std::optional<bool>(true));
        EXPECT_TRUE(sink->waitForText(QString::fromUtf8(text))) << sink->text().toStdString();
        EXPECT_EQ(dumpClipboard().join(QLatin1Char('\n')).toStdString(),
                  before.join(QLatin1Char('\n')).toStdString());
    }
}

struct ShortcutLayout
{
    const char* name;
    QString layouts;
    int group;
};

// Ctrl+V and Ctrl+Z reach the target whatever the layout, Cyrillic included.
TEST_F(ClipboardTest, PasteAndUndoKeystrokesReachTheTarget)
{
    const ShortcutLayout layouts[] = {
        {"us", QStringLiteral("us"), 0},
        {"de", QStringLiteral("de"), 0},
        {"us,ru with ru locked", QStringLiteral("us,ru"), 1},
        {"ru alone", QStringLiteral("ru"), 0},
    };
    for (const ShortcutLayout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        ASSERT_TRUE(display.setLayouts(layout.layouts));
        display.lockGroup(layout.group);
        ASSERT_TRUE(sink->command("clear"));
        ASSERT_TRUE(sink->waitForText(QString()));

        // The server refuses a claim older than the last owner's; Qt's clock catches up with the
        // next events, so the text is set again until another program reads it from us.
        ASSERT_TRUE(waitUntil([] {
            QGuiApplication::clipboard()->setText(QStringLiteral("from the clipboard"));
            return clipboardFormat(dumpClipboard(), QStringLiteral("text/plain")) == "from the clipboard";
        }));
        const auto pasted = await([&](auto done) { backend->sendPasteKeystroke(done); });
        EXPECT_EQ(pasted, std::optional<bool>(true));
        EXPECT_TRUE(sink->waitForText(QStringLiteral("from the clipboard"))) << sink->text().toStdString();

        const auto undone = await([&](auto done) { backend->sendUndoKeystroke(done); });
        EXPECT_EQ(undone, std::optional<bool>(true));
        EXPECT_TRUE(sink->waitForText(QString())) << sink->text().toStdString();
        EXPECT_EQ(display.lockedGroup(), layout.group);
        EXPECT_TRUE(display.keysDown().empty());
    }
    display.setLayouts(QStringLiteral("us"));
}

// Terminals take Ctrl+V as a byte for the program inside them; each kind of program gets the
// keystroke that pastes there. A date just over the length that pastes, and a long text with a
// line break, must arrive exactly, and the user's clipboard and selection come back unchanged.
TEST_F(ClipboardTest, PastedTextArrivesExactlyInTerminalsAndEveryToolkit)
{
    QString longText;
    while (longText.size() < 2000) {
        longText += QStringLiteral("Blood pressure 120/80 mmHg, Größe 1,82 m; ");
    }
    longText.truncate(1000);
    longText += QLatin1Char('\n');
    longText += QString(999, QLatin1Char('x'));
    ASSERT_EQ(longText.size(), 2000);
    const QString texts[] = {QStringLiteral("Dec 16, 2026 11:45 AM"), longText};

    ClipboardOwner owner(QStringLiteral("the user's clipboard"));
    ASSERT_TRUE(owner.started());
    for (TargetKind kind :
         {TargetKind::Xterm, TargetKind::Vte, TargetKind::Tk, TargetKind::Gtk, TargetKind::Qt}) {
        SCOPED_TRACE(targetName(kind));
        if (const QString missing = targetMissing(kind); !missing.isEmpty()) {
            ADD_FAILURE() << missing.toStdString();
            continue;
        }
        const std::unique_ptr<TextTarget> target = startTarget(kind);
        ASSERT_TRUE(target->started());
        ASSERT_TRUE(target->focus(display));
        for (const QString& text : texts) {
            SCOPED_TRACE(text.size());
            ASSERT_TRUE(target->clear());
            const auto ok = await([&](auto done) { backend->pasteText(u16(text), done); });
            EXPECT_EQ(ok, std::optional<bool>(true));
            EXPECT_TRUE(waitUntil([&] { return target->received() == text; }))
                << target->received().left(200).toStdString();
            EXPECT_EQ(clipboardFormat(dumpClipboard(), QStringLiteral("text/plain")),
                      QByteArray("the user's clipboard"));
            EXPECT_TRUE(display.keysDown().empty());
        }
    }
}

} // namespace
} // namespace qb::test
