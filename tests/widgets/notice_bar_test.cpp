/*
 * Checks that notices queue behind the one on screen and each stays for its own duration under a
 * fake clock whose scheduler records every wait. It also checks that a replacing notice clears the
 * queue, and covers per-kind colours and plain-text display. The fixture gathers shown texts in
 * order.
 */
#include "ui/widgets/notice_bar.h"

#include "support/fake_time.h"

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

using namespace qb;
using namespace std::chrono_literals;

namespace {

class NoticeBarTest : public ::testing::Test
{
protected:
    // Pins the clock to a fixed moment so timing never depends on when the test runs.
    NoticeBarTest() : time(QDateTime(QDate(2026, 3, 4), QTime(9, 0)))
    {
        // The bar places itself against this host; the 700 height feeds the bottom-gap check
        // below.
        host.resize(376, 700);
        bar = new NoticeBar(&host);
        QObject::connect(bar, &NoticeBar::noticeShown, [this](const Notice& n) { shown.append(n.text); });
    }

    test::ScopedTime time;
    QWidget host;
    NoticeBar* bar = nullptr;
    QStringList shown;
};

} // namespace

TEST(NoticeColours, EachKindHasItsColour)
{
    EXPECT_EQ(noticeBackground(NoticeKind::success), QColor(0xff4caf50));
    EXPECT_EQ(noticeBackground(NoticeKind::failure), QColor(0xfff44336));
    EXPECT_EQ(noticeBackground(NoticeKind::warning), QColor(0xffff9800));
    EXPECT_EQ(noticeBackground(NoticeKind::plain), QColor(0xff323232));
    // A notice given no duration waits 4000 ms, the last entry expected in the waits list below.
    EXPECT_EQ(Notice{}.duration, 4000ms);
}

TEST_F(NoticeBarTest, BarsQueueOneAfterAnotherEachForItsOwnTime)
{
    bar->showNotice({"first", NoticeKind::success, Notice::kImportedDuration});
    bar->showNotice({"second", NoticeKind::failure, Notice::kShortDuration});
    bar->showNotice({"third"});
    // Only the first shows until its wait has passed.
    EXPECT_EQ(shown, QStringList{"first"});
    EXPECT_EQ(bar->queuedCount(), 2);
    EXPECT_TRUE(bar->isShowing());
    // Qt's bottom() is the last pixel row, hence the extra 1: 700 - 8 - 1 = 691 leaves an 8 px gap
    // under the bar.
    EXPECT_EQ(bar->geometry().bottom(), host.height() - 8 - 1);

    // Three passes take all three notices through: the expected order and waits are only met once
    // they have run.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, (QStringList{"first", "second", "third"}));
    // Waits are recorded in showing order, one per notice, so the third is the 4000 ms default.
    EXPECT_EQ(time.scheduler.waits, (QList<int>{2000, 3000, 4000}));
    EXPECT_FALSE(bar->isShowing());
    EXPECT_TRUE(bar->isHidden());
}

TEST_F(NoticeBarTest, AReplacingBarDropsTheQueueAndTheOldWaitNoLongerHidesIt)
{
    bar->showNotice({"queued 1"});
    bar->showNotice({"queued 2"});
    bar->replaceWith({"canvas notice"});
    EXPECT_EQ(bar->queuedCount(), 0);
    ASSERT_TRUE(bar->current());
    EXPECT_EQ(bar->current()->text, "canvas notice");

    // The first bar's wait finishes first; it must not take the replacing bar away early.
    int hidden = 0;
    QObject::connect(bar, &NoticeBar::noticeHidden, [&] { ++hidden; });
    QCoreApplication::processEvents();
    // One hide after the pass, and "queued 2" never shows because the replace dropped it.
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(shown, (QStringList{"queued 1", "canvas notice"}));
}

// A notice may carry a name the user chose or a file gave: it is shown as the text it is.
TEST_F(NoticeBarTest, ANoticeShowsItsTextPlain)
{
    const QString text = QStringLiteral("Imported <font color=red size=7>URGENT</font>");
    bar->showNotice({text, NoticeKind::success});
    const QList<QLabel*> labels = bar->findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    bool found = false;
    for (const QLabel* label : labels) {
        // Every label must be plain text, so markup in a name appears literally instead of being
        // rendered.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        found = found || label->text() == text;
    }
    EXPECT_TRUE(found);
}
