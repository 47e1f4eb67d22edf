/*
 * Tests three text helpers. cutForDisplay keeps at most a given number of lines and UTF-16 units,
 * then adds the mark. wrapLongLines breaks each line at a width. dataToolTip applies fixed limits
 * of both kinds and keeps markup as plain text. Each test runs a table of cases and names the
 * failing one in its message.
 */
#include "ui/widgets/shown_text.h"

#include <QApplication>
#include <QLabel>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace qb;

namespace {

// The mark added after text that was cut; cut results never end in a break or space before it.
const QChar kEllipsis(0x2026);

} // namespace

TEST(ShownText, CutsToTheLinesAndCharactersGiven)
{
    const QString grinning = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    struct Case
    {
        const char* name;
        QString text;
        qsizetype lines;
        qsizetype chars;
        QString shown;
    };
    // Character limits count UTF-16 units. With a limit of 3, "ab" plus the pair would need 4, so
    // the cut falls back to "ab"; with 4 the pair fits.
    const Case cases[] = {
        {"within both", QStringLiteral("a\nb"), 2, 3, QStringLiteral("a\nb")},
        {"empty", QString(), 1, 1, QString()},
        {"too many characters", QStringLiteral("abcdef"), 5, 4, QStringLiteral("abcd") + kEllipsis},
        {"too many lines", QStringLiteral("a\nb\nc"), 2, 100, QStringLiteral("a\nb") + kEllipsis},
        {"no trailing break or space before the mark", QStringLiteral("ab  \n\ncd"), 2, 100,
         QStringLiteral("ab") + kEllipsis},
        {"a pair is never split", QStringLiteral("ab") + grinning + QStringLiteral("cd"), 5, 3,
         QStringLiteral("ab") + kEllipsis},
        {"a pair that fits is kept", QStringLiteral("ab") + grinning + QStringLiteral("cd"), 5, 4,
         QStringLiteral("ab") + grinning + kEllipsis},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cutForDisplay(c.text, c.lines, c.chars), c.shown) << c.name;
    }
}

TEST(ShownText, WrapsLinesLongerThanTheWidth)
{
    const QString grinning = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    struct Case
    {
        const char* name;
        QString text;
        QString wrapped;
    };
    // Every case wraps at a width of 5. A space at the break point is dropped rather than carried
    // to the next line, as "abcd efgh" shows.
    const Case cases[] = {
        {"short lines are kept", QStringLiteral("abcd\nef gh"), QStringLiteral("abcd\nef gh")},
        {"at the last space", QStringLiteral("ab cd ef"), QStringLiteral("ab cd\nef")},
        {"a space right at the width", QStringLiteral("abcd efgh"), QStringLiteral("abcd\nefgh")},
        {"no space: after the width", QStringLiteral("abcdefghij"), QStringLiteral("abcde\nfghij")},
        {"every line on its own", QStringLiteral("abcdefg\nhijklmn"), QStringLiteral("abcde\nfg\nhijkl\nmn")},
        {"a pair is never split", QStringLiteral("abcd") + grinning + QStringLiteral("e"),
         QStringLiteral("abcd\n") + grinning + QStringLiteral("e")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrapLongLines(c.text, 5), c.wrapped) << c.name;
    }
}

// A tooltip over a template's output stays a few short lines and shows markup as the text it is.
TEST(ShownText, ADataToolTipIsShortAndPlain)
{
    // Each repeat is 28 characters, so 3572 repeats give just over 100,000. One input has spaces
    // to wrap at and one has none.
    for (const QString& huge : {QStringLiteral("Lorem ipsum dolor sit amet. ").repeated(100'000 / 28 + 1),
                                QString(100'000, QLatin1Char('x'))}) {
        const QString tip = dataToolTip(huge);
        // Line breaks are left out of the count, and the +1 allows for the mark.
        EXPECT_LE(QString(tip).remove(QLatin1Char('\n')).size(), kToolTipMaxChars + 1);
        EXPECT_TRUE(tip.endsWith(kEllipsis));
        const QStringList lines = tip.split(QLatin1Char('\n'));
        EXPECT_LE(lines.size(), kToolTipMaxLines);
        for (const QString& line : lines) {
            EXPECT_LE(line.size(), kToolTipLineChars + 1);
        }

        // Laid out as a tooltip would be, it is a handful of lines high, not thousands of pixels.
        QLabel label(tip);
        label.setWordWrap(true);
        label.setFixedWidth(400);
        EXPECT_LT(label.heightForWidth(400), 20 * label.fontMetrics().lineSpacing());
    }
    // 5,000 short lines come out as exactly the maximum number of lines, with no break after the
    // last.
    EXPECT_EQ(dataToolTip(QStringLiteral("many\n").repeated(5'000)).count('\n'), kToolTipMaxLines - 1);

    EXPECT_EQ(dataToolTip(QStringLiteral("Knee exam")), QStringLiteral("Knee exam"));
    const QString markup = QStringLiteral("<font color=red size=7>URGENT</font>\nnext");
    QTextDocument shown;
    // Read back as HTML, the tooltip must give the markup and its line break as literal text.
    shown.setHtml(dataToolTip(markup));
    EXPECT_EQ(shown.toPlainText(), markup);
}
