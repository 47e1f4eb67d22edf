/*
 * Tests how VariablesSystem expands {{name}} tokens, using a fixed clock and a clipboard reader
 * stub. The fixture sets the time to Friday 6 Feb 2026, 14:30:05, so every date and time result is
 * fixed. It installs a reader that counts its calls and returns the clipboard field, and it clears
 * the prefetched clipboard first. The synchronous expand only uses the text that expandAsync
 * fetched last, so that prefetch is shared state between tests.
 */
#include "variables_system/variables_system.h"

#include "support/async_wait.h"
#include "support/fake_time.h"

#include <QHostInfo>

#include <gtest/gtest.h>

using qb::VariablesSystem;

namespace {

class VariablesTest : public ::testing::Test
{
protected:
    VariablesTest() : time(QDateTime(QDate(2026, 2, 6), QTime(14, 30, 5)))
    {
        VariablesSystem::setClipboardReader([this]() -> std::optional<QString> {
            ++clipboardReads;
            return clipboard;
        });
        // The prefetched text is static, so without this reset a previous test's clipboard would
        // show up in this one.
        VariablesSystem::resetPrefetchedClipboard();
    }
    ~VariablesTest() override
    {
        // Replaces the reader that captures this, so no later caller reaches a destroyed fixture.
        VariablesSystem::setClipboardReader([] { return std::optional<QString>(); });
    }

    QString expandAsync(const QString& text)
    {
        // Blocks on the future through waitFor before the result is read.
        auto f = VariablesSystem::expandAsync(text);
        EXPECT_TRUE(qb::test::waitFor(f));
        return f.result();
    }

    qb::test::ScopedTime time;
    std::optional<QString> clipboard;
    int clipboardReads = 0;
};

struct Case
{
    const char* input;
    const char* expected;
};

} // namespace

TEST_F(VariablesTest, ExpandsEveryVariable)
{
    qputenv("USERNAME", "pelwick");
    // Names ignore case and surrounding spaces, and text after a colon is a format. An empty
    // format gives empty text, and an unknown month format falls back to the short name. Unknown
    // names, empty braces, unclosed tokens and url/image tokens stay verbatim.
    const Case cases[] = {
        {"{{date}}", "Feb 6, 2026"},
        {"{{DATE}}", "Feb 6, 2026"},
        {"{{ date }}", "Feb 6, 2026"},
        {"{{Date:yyyy}}", "2026"},
        {"{{date:MM/dd/yyyy}}", "02/06/2026"},
        {"{{date:EEEE, MMMM d}}", "Friday, February 6"},
        {"{{date:}}", ""},
        {"{{date:yMMMMd}}", "February 6, 2026"},
        {"{{time}}", "2:30 PM"},
        {"{{time:HH:mm}}", "14:30"},
        {"{{ Time : HH:mm }}", "14:30"},
        {"{{time:h:mm a}}", "2:30 PM"},
        {"{{datetime}}", "Feb 6, 2026 at 2:30 PM"},
        {"{{datetime:yyyy-MM-dd HH:mm}}", "2026-02-06 14:30"},
        {"{{year}}", "2026"},
        {"{{month}}", "Feb"},
        {"{{month:full}}", "February"},
        {"{{month:FULL}}", "February"},
        {"{{month:number}}", "02"},
        {"{{month:other}}", "Feb"},
        {"{{day}}", "06"},
        {"{{weekday}}", "Fri"},
        {"{{weekday:full}}", "Friday"},
        {"{{username}}", "pelwick"},
        {"{{enter}}{{newline}}{{nl}}", "\n\n\n"},
        {"Name:{{tab}}Value", "Name:\tValue"},
        {"{{space}}", " "},
        {"{{bullet}}Item", "\u2022 Item"},
        {"{{dash}}x", "- x"},
        {"{{undo}}", "__UNDO_LAST__"},
        {"a{{undo}}b", "a__UNDO_LAST__b"},
        {"{{foo}}", "{{foo}}"},
        {"{{ Foo }}", "{{ Foo }}"},
        {"{{}}", "{{}}"},
        {"{{url:https://example.com}} now", "{{url:https://example.com}} now"},
        {"{{image:/a.png}}", "{{image:/a.png}}"},
        {"{{date", "{{date"},
        {"no tokens", "no tokens"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VariablesSystem::expand(QString::fromUtf8(c.input)).toStdString(), c.expected) << c.input;
    }
    // The host name depends on the machine, so it is compared with the platform's answer instead
    // of a table entry.
    EXPECT_EQ(VariablesSystem::expand("{{computername}}"), QHostInfo::localHostName());
}

TEST_F(VariablesTest, UsernameFallsBack)
{
    // The lookup order is USERNAME, then USER, then the literal "User". USER is saved so the test
    // can restore it at the end.
    const QByteArray savedUser = qgetenv("USER");
    qunsetenv("USERNAME");
    qputenv("USER", "jdoe");
    EXPECT_EQ(VariablesSystem::expand("{{username}}"), "jdoe");
    qunsetenv("USER");
    EXPECT_EQ(VariablesSystem::expand("{{username}}"), "User");
    qputenv("USER", savedUser);
}

TEST_F(VariablesTest, ClipboardIsFetchedOnlyWhenAskedAndNotExpandedAgain)
{
    // The clipboard holds a token on purpose: it must come back verbatim, not expanded a second
    // time.
    clipboard = QStringLiteral("copied {{date}}");
    EXPECT_EQ(expandAsync("plain {{date}}"), "plain Feb 6, 2026");
    EXPECT_EQ(clipboardReads, 0);

    for (const char* spelling : {"{{clipboard}}", "{{Clipboard}}", "{{ clipboard }}", "{{clipboard:x}}"}) {
        EXPECT_EQ(expandAsync(QString::fromUtf8(spelling)), "copied {{date}}") << spelling;
    }
    // One read per expansion that names the clipboard, including the spelling with a format
    // suffix. Text without the token never reads it.
    EXPECT_EQ(clipboardReads, 4);

    // No text on the clipboard (an image, or nothing) gives an empty text.
    clipboard.reset();
    EXPECT_EQ(expandAsync("[{{clipboard}}]"), "[]");

    // The synchronous form uses the text fetched last.
    clipboard = QStringLiteral("newer");
    // This returns empty because the last fetch saw no text. Once expandAsync has fetched "newer",
    // the synchronous form returns it too.
    EXPECT_EQ(VariablesSystem::expand("{{clipboard}}"), "");
    EXPECT_EQ(expandAsync("{{clipboard}}"), "newer");
    EXPECT_EQ(VariablesSystem::expand("{{clipboard}}"), "newer");
}

TEST_F(VariablesTest, ContainsVariables)
{
    EXPECT_TRUE(VariablesSystem::containsVariables("x {{foo}} y"));
    EXPECT_FALSE(VariablesSystem::containsVariables("{{}} {x}"));
}

TEST(VariablesTokens, WholeOutputTokens)
{
    // An extractor succeeds only when the whole output, apart from surrounding whitespace, is one
    // lower-case image, file or url token with non-empty content. The content keeps inner spaces
    // and runs to the last "}}". Any line-break character, including U+0085, U+2028 and U+2029,
    // rejects the token, while U+2027 and a no-break space do not.
    struct TokenCase
    {
        const char* output;
        std::optional<QString> image, file, url;
    };
    const TokenCase cases[] = {
        {"{{image:/tmp/a.png}}", "/tmp/a.png", {}, {}},
        {"  {{image:C:\\x y\\b.png}}\n", "C:\\x y\\b.png", {}, {}},
        {"{{image:}}", {}, {}, {}},
        {"{{file:/doc/a}}b}}", {}, "/doc/a}}b", {}},
        {"{{file: /spaced }}", {}, " /spaced ", {}},
        {"  {{url:https://example.com/a?b=c}}  ", {}, {}, "https://example.com/a?b=c"},
        {"{{url:}}", {}, {}, {}},
        {"{{URL:https://example.com}}", {}, {}, {}},
        {"see {{url:https://example.com}}", {}, {}, {}},
        {"{{url:a\nb}}", {}, {}, {}},
        // Every line break ends a token's captured part, not only a line feed.
        {"{{url:a\rb}}", {}, {}, {}},
        {"{{image:/a\u0085b.png}}", {}, {}, {}},
        {"{{file:/a\u2028b}}", {}, {}, {}},
        {"{{url:https://a\u2029b}}", {}, {}, {}},
        {"{{file:/a\u2027\u00A0b}}", {}, "/a\u2027\u00A0b", {}},
        {"{{date}}", {}, {}, {}},
    };
    for (const TokenCase& c : cases) {
        const QString output = QString::fromUtf8(c.output);
        EXPECT_EQ(VariablesSystem::extractImagePath(output), c.image) << c.output;
        EXPECT_EQ(VariablesSystem::extractFilePath(output), c.file) << c.output;
        EXPECT_EQ(VariablesSystem::extractUrl(output), c.url) << c.output;
    }
}

TEST(VariablesDocumentation, EighteenInOrder)
{
    // Eighteen entries in fixed order, each with a description and an example. This test sets no
    // clock, so the first example's date is stored text.
    const auto& list = VariablesSystem::availableVariables();
    QStringList names;
    for (const auto& v : list) {
        names.append(v.name);
        EXPECT_FALSE(v.description.isEmpty());
        EXPECT_FALSE(v.examples.isEmpty());
    }
    EXPECT_EQ(names.join(","),
              "date,time,datetime,year,month,day,weekday,clipboard,username,computername,enter,"
              "tab,bullet,space,undo,image,file,url");
    EXPECT_EQ(list[0].examples[0], qMakePair(QString("{{date}}"), QString("Feb 6, 2026")));
}

// A clipboard served with CRLF line ends is typed and pasted with the line breaks the user copied.
TEST_F(VariablesTest, ClipboardLineEndsBecomeLineFeeds)
{
    // Only CR LF pairs become LF. A lone CR stays, so "\r\r\n" keeps its first CR.
    const Case cases[] = {
        {"one\r\ntwo\r\n", "one\ntwo\n"},
        {"a\r\n\r\nb", "a\n\nb"},
        {"lone\rreturn\nand feed", "lone\rreturn\nand feed"},
        {"\r\r\n", "\r\n"},
    };
    for (const Case& c : cases) {
        clipboard = QString::fromUtf8(c.input);
        EXPECT_EQ(expandAsync("{{clipboard}}"), QString::fromUtf8(c.expected)) << c.input;
    }
}
