#include "backend_fixture.h"

#include "platform/x11/x11_injection_backend.h"
#include "text_targets.h"
#include "x_session.h"

#include <QElapsedTimer>
#include <QRasterWindow>

#include <gtest/gtest.h>

#include <memory>

namespace qb::test {
namespace {

class TypingTest : public BackendTest
{
};

TEST_F(TypingTest, HonoursTheDelayBetweenCharacters)
{
    ASSERT_TRUE(display.setLayouts(QStringLiteral("us")));
    ASSERT_TRUE(sink->command("clear"));
    QElapsedTimer timer;
    timer.start();
    const auto ok = await([&](auto done) { backend->typeText(u"slow", 60, done); });
    ASSERT_TRUE(ok.value_or(false));
    EXPECT_GE(timer.elapsed(), 3 * 60);
    EXPECT_TRUE(sink->waitForText(QStringLiteral("slow")));
}

TEST_F(TypingTest, WaitsForHeldModifiersAndGivesUpWhenTheyStay)
{
    ASSERT_TRUE(display.setLayouts(QStringLiteral("us")));
    ASSERT_TRUE(sink->command("clear"));
    display.setKey(0xffe1 /* Shift_L */, true);
    std::optional<bool> result;
    backend->typeText(u"lower", 0, [&result](bool ok) { result = ok; });
    test::pauseFor(300);
    EXPECT_FALSE(result.has_value());
    display.setKey(0xffe1, false);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_TRUE(sink->waitForText(QStringLiteral("lower"))) << sink->text().toStdString();

    // Ctrl held throughout would turn the letters into shortcuts: nothing is typed.
    ASSERT_TRUE(sink->command("clear"));
    display.setKey(0xffe3 /* Control_L */, true);
    QElapsedTimer timer;
    timer.start();
    const auto held = await([&](auto done) { backend->typeText(u"abc", 0, done); });
    display.setKey(0xffe3, false);
    EXPECT_EQ(held, std::optional<bool>(false));
    EXPECT_GE(timer.elapsed(), 900);
    test::pauseFor(100);
    EXPECT_EQ(sink->text(), QString());
    EXPECT_TRUE(display.keysDown().empty());
}

TEST_F(TypingTest, StopsWhenTheActiveWindowChanges)
{
    ASSERT_TRUE(display.setLayouts(QStringLiteral("us")));
    Sink other(QStringLiteral("other sink"));
    ASSERT_TRUE(other.started());
    // The new window takes the focus when it maps; only then can it be given back.
    ASSERT_TRUE(other.focus(display));
    ASSERT_TRUE(sink->focus(display));
    ASSERT_TRUE(sink->command("clear"));

    const QString text = QString(200, QLatin1Char('a'));
    std::optional<bool> result;
    backend->typeText(u16(text), 10, [&result](bool ok) { result = ok; });
    ASSERT_TRUE(waitUntil([&] { return sink->text().size() >= 5; }));
    ASSERT_TRUE(other.focus(display));
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));

    EXPECT_FALSE(*result);
    const QString typed = sink->text();
    EXPECT_LT(typed.size(), text.size());
    EXPECT_TRUE(text.startsWith(typed));
    // A key already on its way when the focus moved is all the other window may see.
    EXPECT_LE(other.text().size(), 1);
    EXPECT_TRUE(display.keysDown().empty());
}

TEST_F(TypingTest, NeverTypesIntoItsOwnWindow)
{
    QRasterWindow own;
    own.setTitle(QStringLiteral("own window"));
    own.resize(200, 100);
    own.show();
    ASSERT_TRUE(waitUntil([&] { return own.isExposed(); }));
    display.activate(own.winId());
    ASSERT_TRUE(waitUntil([&] { return display.activeWindow() == own.winId(); }))
        << std::hex << display.activeWindow() << " != " << own.winId();

    const auto typed = await([&](auto done) { backend->typeText(u"mine", 0, done); });
    EXPECT_EQ(typed, std::optional<bool>(false));
    const auto undone = await([&](auto done) { backend->sendUndoKeystroke(done); });
    EXPECT_EQ(undone, std::optional<bool>(false));
    own.hide();
}

// A keysym remapped by one text, whose keycode the next text needs for others before typing that
// keysym again, must be remapped anew rather than typed from the old mapping.
TEST_F(TypingTest, RetypesAKeysymWhoseSpareKeycodeWasReused)
{
    ASSERT_TRUE(display.setLayouts(QStringLiteral("us")));
    const int spare = display.keycodesWithoutSymbols();
    ASSERT_TRUE(sink->command("clear"));
    ASSERT_EQ(await([&](auto done) { backend->typeText(u"一", 0, done); }), std::optional<bool>(true));

    QString second;
    for (char16_t cp = 0x5000; cp < 0x5000 + spare + 5; ++cp) {
        second += QChar(cp);
    }
    second += QStringLiteral("一");
    ASSERT_EQ(await([&](auto done) { backend->typeText(u16(second), 0, done); }), std::optional<bool>(true));
    EXPECT_TRUE(sink->waitForText(QStringLiteral("一") + second)) << sink->text().toStdString();
}

// Each toolkit reads keys and a changed keymap its own way: xterm looks keysyms up through Xlib,
// Tk through its own tables, Qt through xkbcommon. A text with accents, the euro sign, CJK and an
// emoji, all but the ASCII on spare keycodes, must reach each of them exactly.
TEST_F(TypingTest, TypesMixedTextExactlyIntoXtermTkAndQt)
{
    ASSERT_TRUE(display.setLayouts(QStringLiteral("us")));
    const QString text = QStringLiteral("Größe 1,82 m — Gebühr 20 €, ¿sí? 一丁七万丈三上下 😀👍\nnext\tline");
    for (TargetKind kind : {TargetKind::Xterm, TargetKind::Tk, TargetKind::Qt}) {
        SCOPED_TRACE(targetName(kind));
        if (const QString missing = targetMissing(kind); !missing.isEmpty()) {
            ADD_FAILURE() << missing.toStdString();
            continue;
        }
        const std::unique_ptr<TextTarget> target = startTarget(kind);
        ASSERT_TRUE(target->started());
        ASSERT_TRUE(target->focus(display));
        ASSERT_TRUE(target->clear());
        const auto ok = await([&](auto done) { backend->typeText(u16(text), 0, done); });
        EXPECT_EQ(ok, std::optional<bool>(true));
        EXPECT_TRUE(waitUntil([&] { return target->received() == text; }))
            << target->received().toStdString();
        EXPECT_TRUE(display.keysDown().empty());
    }
}

TEST(X11BackendFactory, ReportsWhyItCannotStart)
{
    std::string error;
    EXPECT_EQ(X11InjectionBackend::create(":4093", error), nullptr);
    EXPECT_NE(error.find("cannot open the X display"), std::string::npos) << error;

    XSession noXTest;
    std::string sessionError;
    ASSERT_TRUE(noXTest.start(sessionError, false, {"-extension", "XTEST"})) << sessionError;
    error.clear();
    EXPECT_EQ(X11InjectionBackend::create(noXTest.displayName(), error), nullptr);
    EXPECT_NE(error.find("XTest"), std::string::npos) << error;
}

} // namespace
} // namespace qb::test
