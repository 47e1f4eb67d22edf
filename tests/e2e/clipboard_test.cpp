#include "backend_fixture.h"

#include "platform/x11/x11_injection_backend.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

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
    for (const char* format : {"text/plain", "text/html", "image/png", "application/x-quillbeam-test"}) {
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

        QGuiApplication::clipboard()->setText(QStringLiteral("from the clipboard"));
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

} // namespace
} // namespace qb::test
