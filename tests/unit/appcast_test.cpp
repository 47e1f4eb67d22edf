/*
 * Table-driven tests of the feed reader, each case printing its name or input when it fails. They
 * cover choosing the first Windows item that has a short version and an address, reducing release
 * notes to plain text, comparing versions part by part and then by build, and decoding the body by
 * its declared or detected character set. A last test puts a time bound on inputs built to be read
 * over and over.
 */
#include "updates/appcast.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace qb;

namespace {

// extra goes after the enclosure but inside the item, as a description would.
QString windowsItem(const QString& attributes, const QString& extra = {})
{
    return QStringLiteral("<item><enclosure sparkle:os=\"windows\" %1 /> %2</item>").arg(attributes, extra);
}

// expected is nullopt when the feed must yield no item.
struct FeedCase
{
    const char* name;
    QString feed;
    std::optional<AppcastItem> expected;
};

TEST(AppcastTest, ReadsTheFirstQualifyingWindowsItem)
{
    // Short version 1.5, build 12 and an address; the other cases leave sparkle:version out and so
    // expect the build "0".
    const QString full = QStringLiteral(
        "sparkle:shortVersionString=\"1.5\" sparkle:version=\"12\" url=\"https://example.test/a.exe\"");
    // The case of the item that never closes cuts the six characters of "<item>" and the seven of
    // "</item>" from a whole item and puts one "<item>" before it, leaving an opening tag with
    // nothing to close it.
    const FeedCase cases[] = {
        {"an item with everything", windowsItem(full),
         AppcastItem{"1.5", "12", "https://example.test/a.exe", {}}},
        {"the first decides though a later one is newer",
         windowsItem("sparkle:shortVersionString=\"1.0\" url=\"https://example.test/old.exe\"") +
             windowsItem("sparkle:shortVersionString=\"9.0\" url=\"https://example.test/new.exe\""),
         AppcastItem{"1.0", "0", "https://example.test/old.exe", {}}},
        {"items without a short version or an address are skipped",
         windowsItem("url=\"https://example.test/x.exe\"") +
             windowsItem("sparkle:shortVersionString=\"2.0\"") +
             windowsItem("sparkle:shortVersionString=\"3.0\" url=\"https://example.test/3.exe\""),
         AppcastItem{"3.0", "0", "https://example.test/3.exe", {}}},
        {"other systems are skipped",
         QStringLiteral("<item><enclosure sparkle:os=\"macos\" %1 /></item>").arg(full) +
             windowsItem("sparkle:shortVersionString=\"1.1\" url=\"https://example.test/w.exe\""),
         AppcastItem{"1.1", "0", "https://example.test/w.exe", {}}},
        {"an empty value is no value; a later one is taken",
         windowsItem(
             "sparkle:shortVersionString=\"\" sparkle:shortVersionString=\"2.2\" url=\"https://e.test/b\""),
         AppcastItem{"2.2", "0", "https://e.test/b", {}}},
        {"the patterns are case-sensitive",
         QStringLiteral("<item><enclosure sparkle:os=\"Windows\" %1 /></item>").arg(full), std::nullopt},
        {"an item that never closes is none", QStringLiteral("<item>") + windowsItem(full).mid(6).chopped(7),
         std::nullopt},
        {"no items", QStringLiteral("<rss><channel></channel></rss>"), std::nullopt},
        {"line breaks inside an item",
         QStringLiteral("<item>\n<title>x</title>\n<enclosure\n sparkle:os=\"windows\"\n%1\n/>\n</item>")
             .arg(full),
         AppcastItem{"1.5", "12", "https://example.test/a.exe", {}}},
        {"notes from a CDATA section directly inside the description",
         windowsItem(
             full,
             "<description><![CDATA[<h2>New</h2>\n<ul><li>Faster   typing</li>\n</ul>]]></description>"),
         AppcastItem{"1.5", "12", "https://example.test/a.exe", QStringLiteral("New Faster typing")}},
        {"white space around the CDATA section gives no notes",
         windowsItem(full, "<description> <![CDATA[text]]></description>"),
         AppcastItem{"1.5", "12", "https://example.test/a.exe", {}}},
        {"a description without CDATA gives no notes", windowsItem(full, "<description>plain</description>"),
         AppcastItem{"1.5", "12", "https://example.test/a.exe", {}}},
    };
    for (const FeedCase& c : cases) {
        EXPECT_EQ(parseLatestWindowsItem(c.feed), c.expected) << c.name;
    }
}

TEST(AppcastTest, ReleaseNotesLoseTagsAndRunsOfWhiteSpace)
{
    // A tag is removed from "<" to the next ">": in "1 < 2 and <> 3" that removes "< 2 and <>",
    // and the two spaces left become one; in "a<b<c>d" it removes "<b<c>". An empty "<>" on its
    // own stays, and entities are not decoded.
    const struct
    {
        QString text;
        QString expected;
    } cases[] = {
        {"<p>One</p><p>Two</p>", "OneTwo"},
        {"  a\n\n\tb  ", "a b"},
        {"a <b>bold</b> &amp; c", "a bold &amp; c"},
        {"1 < 2 and <> 3", "1 3"},
        {"a <> b", "a <> b"},
        {"a<b<c>d", "ad"},
        {"<br/>", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plainReleaseNotes(c.text), c.expected) << c.text.toStdString();
    }
}

TEST(AppcastTest, ComparesVersionsPartByPartThenBuilds)
{
    // Each row gives the feed's version and build, the installed version and build, and whether
    // the feed counts as newer. By these rows, parts of twenty digits still compare correctly,
    // "1.0004" is not newer than "1.4", a build of "abc" and an empty version are never newer, and
    // "1..5" beats "1.0.4" as 1.0.5 would.
    const struct
    {
        const char* feed;
        const char* feedBuild;
        const char* installed;
        const char* installedBuild;
        bool newer;
    } cases[] = {
        {"1.5", "0", "1.4.3", "1", true},
        {"1.4.3", "0", "1.4", "1", true},
        {"1.4", "0", "1.4.3", "1", false},
        {"1.4", "2", "1.4.3", "1", true},
        {"1.4.3", "7", "1.4.3", "7", false},
        {"1.4.3", "8", "1.4.3", "7", true},
        {"1.3.9", "99", "1.4.3", "1", false},
        {"1.5-beta", "0", "1.4.3", "1", false},
        {"1.4.3-rc1", "9", "1.4.0", "1", true},
        {"1.4.3", "abc", "1.4.3", "0", false},
        {"99999999999999999999", "0", "1.4.3", "1", true},
        {"1.4.3", "99999999999999999999", "1.4.3", "99999999999999999998", true},
        {"1.99999999999999999998", "0", "1.99999999999999999999", "0", false},
        {"1.0004", "0", "1.4", "0", false},
        {"", "0", "1.4.3", "1", false},
        {"1..5", "0", "1.0.4", "1", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isNewerVersion(QString::fromLatin1(c.feed), QString::fromLatin1(c.feedBuild),
                                 QString::fromLatin1(c.installed), QString::fromLatin1(c.installedBuild)),
                  c.newer)
            << c.feed << " (" << c.feedBuild << ") against " << c.installed << " (" << c.installedBuild
            << ")";
    }
}

TEST(AppcastTest, DecodesTheBodyInItsCharacterSetOrAsUtf8WhenValid)
{
    const QByteArray utf8 = QStringLiteral("Größer – schneller").toUtf8();
    const QByteArray latin1 = QStringLiteral("Größer").toLatin1();
    // Without a charset, the second row is read as Latin-1; the charset's name may be quoted or
    // differ in case. Latin-1 bytes declared UTF-8 give nothing, and an unknown charset falls back
    // to UTF-8.
    const struct
    {
        QByteArray body;
        QByteArray contentType;
        std::optional<QString> expected;
    } cases[] = {
        {utf8, "application/xml", QStringLiteral("Größer – schneller")},
        {latin1, "application/xml", QStringLiteral("Größer")},
        {utf8, "text/xml; charset=\"utf-8\"", QStringLiteral("Größer – schneller")},
        {latin1, "text/xml; Charset=ISO-8859-1", QStringLiteral("Größer")},
        {latin1, "text/xml; charset=utf-8", std::nullopt},
        {utf8, "text/xml; charset=no-such-set", QStringLiteral("Größer – schneller")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeFeedBody(c.body, c.contentType), c.expected) << c.contentType.constData();
    }
}

// Patterns that a careless reader would search again from every position.
TEST(AppcastTest, HostileFeedsAreReadInLinearTime)
{
    // Each feed is about 4 Mi characters: "<item>" is 6 characters long, so it is repeated size /
    // 6 times.
    const qsizetype size = 4 * 1024 * 1024;
    const QString feeds[] = {
        QStringLiteral("<item>").repeated(size / 6),
        windowsItem(QStringLiteral("sparkle:shortVersionString=\"1\" url=\"") +
                    QStringLiteral("url=").repeated(size / 4)),
        windowsItem(QStringLiteral("sparkle:shortVersionString=\"1\" url=\"u\""),
                    QStringLiteral("<description><![CDATA[") + QString(size, u'<') +
                        QStringLiteral("]]></description>")),
        QStringLiteral("<item>x</item>").repeated(size / 14),
    };
    QElapsedTimer timer;
    timer.start();
    for (const QString& feed : feeds) {
        parseLatestWindowsItem(feed);
    }
    // Five seconds for all four feeds together.
    EXPECT_LT(timer.elapsed(), 5000);
    const std::optional<AppcastItem> item = parseLatestWindowsItem(feeds[2]);
    ASSERT_TRUE(item);
    // No ">" follows any of the "<" characters in the CDATA section, so none of them starts a tag
    // and the notes keep every character.
    EXPECT_EQ(item->releaseNotes->size(), size);
}

} // namespace
