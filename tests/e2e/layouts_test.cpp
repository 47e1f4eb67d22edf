/*
 * Checks end to end that the X11 injection backend types each sample text exactly under several
 * keyboard layouts, with and without a locked second group and Caps Lock. For each layout it sets
 * the XKB state, records the keymap and the number of empty keycodes, then types every text into
 * the sink. After each text it checks the received text, that no key stays down and that group and
 * Caps Lock are unchanged. Once a layout's texts are done, it checks that the keymap returns to
 * what it was.
 */
#include "backend_fixture.h"

#include "platform/x11/x11_injection_backend.h"

#include <gtest/gtest.h>

#include <memory>

namespace qb::test {
namespace {

// More distinct characters than the keymap has spare keycodes, then the first ones again.
QString cjkText(int spareKeycodes)
{
    QString text;
    // With 100 spare keycodes this gives 115 distinct characters, 15 more than the spare keycodes;
    // the six appended ones are from the start of the range, so characters typed earlier come
    // again.
    for (char16_t cp = 0x4E00; cp < 0x4E00 + spareKeycodes + 15; ++cp) {
        text += QChar(cp);
    }
    return text + QStringLiteral("一丁七万丈三");
}

struct Text
{
    const char* name;
    QString sent;
    QString expected;
};

std::vector<Text> texts(int spareKeycodes)
{
    return {
        {"ascii", QStringLiteral("Hello, World! 0123456789 yzYZ ~`!@#$%^&*()_+-=[]{}\\|;:'\",.<>/?"),
         QStringLiteral("Hello, World! 0123456789 yzYZ ~`!@#$%^&*()_+-=[]{}\\|;:'\",.<>/?")},
        {"latin", QStringLiteral("ß ü € ¿ Ärger é"), QStringLiteral("ß ü € ¿ Ärger é")},
        {"cjk", cjkText(spareKeycodes), cjkText(spareKeycodes)},
        {"emoji", QStringLiteral("ok 😀👍🏽!"), QStringLiteral("ok 😀👍🏽!")},
        {"controls", QStringLiteral("one\ntwo\r\nthree\tfour\rfive"),
         QStringLiteral("one\ntwo\nthree\tfour\nfive")},
    };
}

struct Layout
{
    const char* name;
    QString layouts;
    int group;
    bool capsLock;
};

class LayoutsTest : public BackendTest
{
protected:
    // After the grace period the spare keycodes are given back.
    bool keymapRestored(const std::vector<unsigned long>& before)
    {
        return waitUntil([&] { return display.coreKeymap() == before; }, 3000);
    }
};

TEST_F(LayoutsTest, TypesEveryTextExactlyUnderEveryLayout)
{
    const Layout layouts[] = {
        {"us", QStringLiteral("us"), 0, false},
        {"de", QStringLiteral("de"), 0, false},
        {"us,de with de locked", QStringLiteral("us,de"), 1, false},
        {"us with Caps Lock", QStringLiteral("us"), 0, true},
        {"de with Caps Lock", QStringLiteral("de"), 0, true},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        ASSERT_TRUE(display.setLayouts(layout.layouts));
        display.lockGroup(layout.group);
        display.setCapsLock(layout.capsLock);
        const std::vector<unsigned long> keymapBefore = display.coreKeymap();
        const int spare = display.keycodesWithoutSymbols();
        ASSERT_GT(spare, 0);

        for (const Text& text : texts(spare)) {
            SCOPED_TRACE(text.name);
            ASSERT_TRUE(sink->command("clear"));
            // The sink is emptied and confirmed empty first, so the comparison sees only this
            // text.
            ASSERT_TRUE(sink->waitForText(QString()));
            const auto ok = await([&](auto done) { backend->typeText(u16(text.sent), 0, done); });
            ASSERT_TRUE(ok.has_value()) << "no answer";
            EXPECT_TRUE(*ok);
            EXPECT_TRUE(sink->waitForText(text.expected)) << "received: " << sink->text().toStdString();
            EXPECT_TRUE(display.keysDown().empty());
            EXPECT_EQ(display.lockedGroup(), layout.group);
            EXPECT_EQ(display.capsLocked(), layout.capsLock);
        }
        EXPECT_TRUE(keymapRestored(keymapBefore));
        // Nothing arrived late.
        EXPECT_EQ(sink->text(), texts(spare).back().expected);
    }
    display.setLayouts(QStringLiteral("us"));
}

} // namespace
} // namespace qb::test
