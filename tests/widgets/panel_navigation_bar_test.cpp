#include "ui/widgets/panel_navigation_bar.h"

#include "stores/settings_manager.h"

#include "support/manual_animation_driver.h"
#include "unit/panels_store_fixture.h"

#include "l10n/localization_scope.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

using namespace qb;
using namespace qb::test;

namespace {

// The tabs over a loaded store, 376 pixels wide as in the main column.
class PanelNavigationBarTest : public PanelsStoreTest
{
protected:
    PanelNavigationBarTest() : manager(nullptr) {}

    PanelNavigationBar& makeBar(int panelCount)
    {
        QList<PanelDefinition> panels;
        for (int i = 0; i < panelCount; ++i) {
            panels.append(panel(QStringLiteral("P%1").arg(i + 1)));
        }
        openWith(panels);
        bar = std::make_unique<PanelNavigationBar>(*store, manager);
        bar->setFixedWidth(376);
        bar->show();
        settle();
        return *bar;
    }

    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Four tabs at the top of a column 376 pixels wide, built before the column has its width as
    // at start, over `below` (a canvas, or a stretch when null); shown, drawn once and settled.
    // Qt's animation timer is kept running, so a slide counts from the frame it starts in.
    PanelNavigationBar* fourTabsInAColumn(QWidget* below = nullptr)
    {
        animations = std::make_unique<ManualAnimationDriver>();
        keepTimerRunning = std::make_unique<QVariantAnimation>();
        keepTimerRunning->setStartValue(0.0);
        keepTimerRunning->setEndValue(1.0);
        keepTimerRunning->setDuration(1000);
        keepTimerRunning->setLoopCount(-1);
        keepTimerRunning->start();
        QList<PanelDefinition> panels;
        for (int i = 0; i < 4; ++i) {
            panels.append(panel(QStringLiteral("P%1").arg(i + 1)));
        }
        openWith(panels);
        column = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(column.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* tabs = new PanelNavigationBar(*store, manager, column.get());
        layout->addWidget(tabs);
        if (below) {
            below->setParent(column.get());
            layout->addWidget(below);
        } else {
            layout->addStretch(1);
        }
        column->setFixedSize(376, 500);
        column->show();
        column->grab();
        settle();
        return tabs;
    }

    SettingsManager manager;
    std::unique_ptr<PanelNavigationBar> bar;
    std::unique_ptr<ManualAnimationDriver> animations;
    std::unique_ptr<QVariantAnimation> keepTimerRunning;
    std::unique_ptr<QWidget> column;
};

} // namespace

TEST(PanelPills, SizeFollowsTheScaleRoundedHalfAwayFromZero)
{
    struct Case
    {
        double scale;
        QSize size;
    };
    const Case cases[] = {{1, {80, 25}}, {0.6, {48, 15}}, {1.5, {120, 38}}, {0.5, {40, 13}}, {0.7, {56, 18}}};
    for (const Case& c : cases) {
        EXPECT_EQ(panelPillSize(c.scale), c.size) << c.scale;
    }
}

TEST(PanelPills, ColoursMarkSelectionAndInteractivePanels)
{
    const QColor accent(0xff10b981);
    auto alpha = [](const QColor& c) {
        return qRound(c.alphaF() * 100);
    };
    EXPECT_EQ(panelPillColors(true, false, accent), (PillColors{QColor(0xffdce7fd), QColor(0xff6e9af0)}));
    EXPECT_EQ(panelPillColors(false, false, accent), (PillColors{QColor(0xfff4f4f6), QColor(0xffcbcbd1)}));
    struct Case
    {
        bool selected;
        int fill;
        int border;
    };
    for (const Case& c : {Case{true, 22, 70}, Case{false, 8, 35}}) {
        const PillColors colors = panelPillColors(c.selected, true, accent);
        EXPECT_EQ(colors.fill.rgb(), accent.rgb());
        EXPECT_EQ(alpha(colors.fill), c.fill);
        EXPECT_EQ(alpha(colors.border), c.border);
    }
}

TEST_F(PanelNavigationBarTest, FourTabsFitOneRowAndTheFifthStartsASecondWithTheChevron)
{
    makeBar(4);
    EXPECT_EQ(bar->rowCount(), 1);
    EXPECT_FALSE(bar->hasChevron());
    EXPECT_DOUBLE_EQ(bar->measuredHeight(), 25 + 8);
    EXPECT_TRUE(bar->findChild<QWidget*>("navLine")->isVisibleTo(bar.get()));

    store->replacePanels(store->state().panels + QList<PanelDefinition>{panel("P5")});
    // Until measured again all rows show at their natural height.
    EXPECT_DOUBLE_EQ(bar->measuredHeight(), 0);
    EXPECT_EQ(bar->targetAreaHeight(), 25 + 4 + 25 + 8);
    settle();
    EXPECT_EQ(bar->rowCount(), 2);
    EXPECT_TRUE(bar->hasChevron());
    EXPECT_DOUBLE_EQ(bar->measuredHeight(), 62);
    EXPECT_FALSE(bar->findChild<QWidget*>("navLine")->isVisibleTo(bar.get()));
    EXPECT_TRUE(bar->findChild<QWidget*>("navChevronStrip")->isVisibleTo(bar.get()));
    EXPECT_EQ(bar->pills()[4]->pos(), QPoint(8, 4 + 25 + 4));
}

TEST_F(PanelNavigationBarTest, CollapsingHidesTheSelectedTabOnTheSecondRowAndOneRowExpandsAgain)
{
    makeBar(6);
    store->selectPanel(store->state().panels[5].id());
    settle();
    ASSERT_TRUE(bar->hasChevron());
    EXPECT_EQ(bar->visiblePills().size(), 6);

    bar->findChild<QAbstractButton*>("navChevron")->click();
    EXPECT_FALSE(bar->isExpanded());
    EXPECT_EQ(bar->targetAreaHeight(), 33);
    EXPECT_EQ(bar->visiblePills().size(), 4);
    EXPECT_FALSE(bar->visiblePills().contains(bar->pills()[5]));
    EXPECT_TRUE(bar->pills()[5]->isSelectedPill());

    // The collapse survives a list that still needs two rows...
    store->replacePanels(store->state().panels.mid(0, 5));
    settle();
    EXPECT_FALSE(bar->isExpanded());
    EXPECT_EQ(bar->targetAreaHeight(), 33);
    // ...but not one that fits a single row.
    store->replacePanels(store->state().panels.mid(0, 3));
    settle();
    EXPECT_TRUE(bar->isExpanded());
    EXPECT_FALSE(bar->hasChevron());
    EXPECT_EQ(bar->targetAreaHeight(), 33);
}

// The bar is built before the column gives it its width, as the main screen builds it. Its first
// frame already has the rows of the column's width: four tabs on one row, the canvas right below,
// and no slide down from the four rows a narrower bar would need. With the animations frozen, a
// slide that had started would still show its first value. New tabs show their rows at once; a
// collapse afterwards is a change on screen, and slides.
TEST_F(PanelNavigationBarTest, TheFirstFrameHasTheColumnsRowsAndLaterChangesSlide)
{
    auto* canvas = new QWidget;
    canvas->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    PanelNavigationBar* tabs = fourTabsInAColumn(canvas);

    const int oneRow = 25 + 8;
    EXPECT_EQ(tabs->rowCount(), 1);
    EXPECT_EQ(tabs->shownAreaHeight(), oneRow);
    EXPECT_EQ(tabs->height(), oneRow + 1);
    EXPECT_EQ(canvas->y(), oneRow + 1);
    animations->advanceBy(PanelNavigationBar::kAnimationMs);
    EXPECT_EQ(tabs->shownAreaHeight(), oneRow);

    // Two more tabs: a second row, shown at once with the chevron below it.
    store->replacePanels(store->state().panels + QList<PanelDefinition>{panel("P5"), panel("P6")});
    settle();
    const int twoRows = 25 + 4 + 25 + 8;
    EXPECT_EQ(tabs->shownAreaHeight(), twoRows);
    EXPECT_TRUE(tabs->hasChevron());
    EXPECT_EQ(canvas->y(), twoRows + 14);

    tabs->toggleExpanded();
    animations->advanceBy(PanelNavigationBar::kAnimationMs / 2);
    settle();
    EXPECT_GT(tabs->shownAreaHeight(), oneRow);
    EXPECT_LT(tabs->shownAreaHeight(), twoRows);
    EXPECT_EQ(canvas->y(), tabs->shownAreaHeight() + 14);
    animations->advanceBy(PanelNavigationBar::kAnimationMs);
    settle();
    EXPECT_EQ(tabs->shownAreaHeight(), oneRow);
    EXPECT_EQ(canvas->y(), oneRow + 14);
}

// The default start: four tabs built before the column has its width. From the first frame on,
// nothing of the tabs animates, so the window is at rest as soon as it is drawn. A narrower
// column afterwards is a change on screen: the second row slides in over the 300 ms.
TEST_F(PanelNavigationBarTest, TheDefaultStartIsAtRestAndANarrowerColumnSlidesToTwoRows)
{
    PanelNavigationBar* tabs = fourTabsInAColumn();

    auto running = [tabs] {
        int count = 0;
        for (const QVariantAnimation* animation : tabs->findChildren<QVariantAnimation*>()) {
            count += animation->state() == QAbstractAnimation::Running ? 1 : 0;
        }
        return count;
    };
    const int oneRow = 25 + 8;
    const int twoRows = 25 + 4 + 25 + 8;
    EXPECT_EQ(running(), 0);
    EXPECT_EQ(tabs->shownAreaHeight(), oneRow);
    EXPECT_EQ(tabs->targetAreaHeight(), oneRow);
    EXPECT_FALSE(tabs->hasChevron());

    // Two tabs a row: 2 x 80 + 4 fit in the 184 pixels left of 200.
    column->setFixedSize(200, 500);
    settle();
    column->grab();
    settle();
    EXPECT_EQ(tabs->rowCount(), 2);
    EXPECT_EQ(tabs->targetAreaHeight(), twoRows);
    EXPECT_EQ(running(), 1);
    animations->advanceBy(PanelNavigationBar::kAnimationMs / 2);
    EXPECT_GT(tabs->shownAreaHeight(), oneRow);
    EXPECT_LT(tabs->shownAreaHeight(), twoRows);
    animations->advanceBy(PanelNavigationBar::kAnimationMs);
    settle();
    EXPECT_EQ(tabs->shownAreaHeight(), twoRows);
    EXPECT_TRUE(tabs->hasChevron());
}

TEST_F(PanelNavigationBarTest, AClickSelectsThePanelAndLongTitlesAreCut)
{
    makeBar(3);
    const QString second = store->state().panels[1].id();
    bar->pills()[1]->click();
    EXPECT_EQ(store->state().selectedPanelId, second);
    EXPECT_TRUE(bar->pills()[1]->isSelectedPill());
    EXPECT_FALSE(bar->pills()[0]->isSelectedPill());

    QList<PanelDefinition> panels = store->state().panels;
    panels[2] = panels[2].copyWith({.title = QStringLiteral("A very long panel title indeed")});
    store->replacePanels(panels);
    PanelPill* pill = bar->pills()[2];
    EXPECT_EQ(pill->size(), QSize(80, 25));
    EXPECT_TRUE(pill->shownTitle().endsWith(QChar(0x2026))) << pill->shownTitle().toStdString();
}

TEST_F(PanelNavigationBarTest, ScaleChangeResizesAndRemeasures)
{
    makeBar(5);
    manager.setNavPillScale(0.6);
    settle();
    EXPECT_EQ(bar->pills()[0]->size(), QSize(48, 15));
    // 48-pixel tabs: all five on one row, so no chevron.
    EXPECT_EQ(bar->rowCount(), 1);
    EXPECT_FALSE(bar->hasChevron());
    EXPECT_DOUBLE_EQ(bar->measuredHeight(), 15 + 8);
}

TEST_F(PanelNavigationBarTest, NoPanelsShowsOnlyTheEmptyTextAndTheLine)
{
    LocalizationScope::instance().setLocale(AppLocale{"en", {}, {}});
    makeBar(2);
    store->replacePanels({});
    settle();
    auto* empty = bar->findChild<QLabel*>("navEmpty");
    EXPECT_TRUE(empty->isVisibleTo(bar.get()));
    EXPECT_EQ(empty->text(), "No panels - click + to create one");
    EXPECT_EQ(empty->height(), 40);
    EXPECT_TRUE(bar->pills().isEmpty());
    EXPECT_FALSE(bar->hasChevron());
    EXPECT_TRUE(bar->findChild<QWidget*>("navLine")->isVisibleTo(bar.get()));
    LocalizationScope::instance().setLocale(std::nullopt);
}

namespace {

void sendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button)
{
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

// Ten thousand tabs are drawn by the rows themselves: no widget per tab, and a press and release
// on a tab far down the rows finds that tab by its place, as a button would take its click.
TEST_F(PanelNavigationBarTest, TenThousandTabsTakeClicksByTheirPlaceWithoutAWidgetEach)
{
    makeBar(10000);
    EXPECT_LT(bar->findChildren<QWidget*>().size(), 10);
    EXPECT_EQ(bar->rowCount(), 2500);
    auto* rows = bar->findChild<QWidget*>("navRows");
    ASSERT_NE(rows, nullptr);
    const QList<PanelPill*> pills = bar->pills();
    const QString before = *store->state().selectedPanelId;

    struct Case
    {
        const char* what;
        int pressOn;
        int releaseOn;
        Qt::MouseButton button;
        bool selects;
    };
    const Case cases[] = {
        {"a click on a tab of row 1,000", 3998, 3998, Qt::LeftButton, true},
        {"a press moved off its tab", 5, 6, Qt::LeftButton, false},
        {"a right click", 7, 7, Qt::RightButton, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store->selectPanel(before);
        const QString target = pills[c.pressOn]->panelId();
        sendMouse(rows, QEvent::MouseButtonPress, pills[c.pressOn]->geometry().center(), c.button);
        EXPECT_EQ(pills[c.pressOn]->isDown(), c.button == Qt::LeftButton);
        if (c.releaseOn != c.pressOn) {
            sendMouse(rows, QEvent::MouseMove, pills[c.releaseOn]->geometry().center(), Qt::NoButton);
            EXPECT_FALSE(pills[c.pressOn]->isDown());
        }
        sendMouse(rows, QEvent::MouseButtonRelease, pills[c.releaseOn]->geometry().center(), c.button);
        EXPECT_EQ(store->state().selectedPanelId, c.selects ? target : before);
        EXPECT_FALSE(pills[c.pressOn]->isDown());
    }
    // Between two tabs there is none.
    const QRect first = pills[0]->geometry();
    EXPECT_EQ(bar->pillAt(QPoint(first.right() + 2, first.center().y())), nullptr);
    EXPECT_EQ(bar->pillAt(first.center()), pills[0]);
}
