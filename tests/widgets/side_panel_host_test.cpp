#include "ui/screens/side_panel_host.h"

#include "platform/fake/recording_window_backend.h"
#include "stores/settings_manager.h"
#include "utils/async.h"

#include "support/async_wait.h"
#include "support/manual_animation_driver.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <memory>

using namespace qb;
using namespace qb::test;

namespace {

// A host in a window of its own over the recording window backend, whose window rectangle starts
// at (x, 50) with the base width; the Qt window follows every move, as a real one does.
class SidePanelHostTest : public ::testing::Test
{
protected:
    SidePanelHostTest() : record(RecordingWindowBackend::install()), settings(nullptr)
    {
        WindowHelper::setOwnWindow(0x1001);
        keepTimerRunning.setStartValue(0.0);
        keepTimerRunning.setEndValue(1.0);
        keepTimerRunning.setDuration(1000);
        keepTimerRunning.setLoopCount(-1);
        keepTimerRunning.start();
    }
    ~SidePanelHostTest() override
    {
        window.reset();
        WindowHelper::setOwnWindow(0);
        setWindowBackendFactory({});
    }

    void open(double dpi, int base, int x = 1000, InspectorSide side = InspectorSide::right)
    {
        settings.setInspectorSide(side);
        record->dpi = static_cast<unsigned>(dpi * 96);
        record->rect = {x, 50, x + base, 50 + 1100};
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        mainArea = new QWidget;
        host = new SidePanelHost(settings, mainArea, window.get());
        host->setContentFactory([](RightPanel, QWidget* parent) { return new QWidget(parent); });
        layout->addWidget(host);
        window->setMinimumSize(1, 1);
        window->resize(qRound(base / dpi), 740);
        window->show();
        record->adjust = [this, dpi](const WindowRect& asked) {
            WindowRect r = manager ? manager(asked) : asked;
            window->resize(qRound((r.right - r.left) / dpi), window->height());
            return r;
        };
        QCoreApplication::processEvents();
        record->clear();
    }

    // Runs a change to its end, frame by frame.
    void settle()
    {
        for (int i = 0; i < 14; ++i) {
            driver.advanceBy(16);
        }
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    WindowBounds bounds() const
    {
        const WindowRect& r = record->rect;
        return {r.bottom - r.top, r.right - r.left, r.left, r.top};
    }

    std::shared_ptr<WindowRecord> record;
    SettingsManager settings;
    ManualAnimationDriver driver;
    // Keeps Qt's animation timer running between changes, so every change starts counting from the
    // frame it began in rather than from when the timer last stopped.
    QVariantAnimation keepTimerRunning;
    std::unique_ptr<QWidget> window;
    QWidget* mainArea = nullptr;
    SidePanelHost* host = nullptr;
    // A window manager between the host and the window, when a test wants one.
    std::function<WindowRect(const WindowRect&)> manager;
};

} // namespace

TEST_F(SidePanelHostTest, OpeningGrowsTheWindowOnTheChosenSideAndClosingRestoresIt)
{
    struct Case
    {
        const char* what;
        double dpi;
        int base;
        InspectorSide side;
        RightPanel panel;
        int width;
        int x;
        int minimumWidth;
    };
    const Case cases[] = {
        {"settings on the right at 1.5", 1.5, 584, InspectorSide::right, RightPanel::settings, 1304, 1000,
         709},
        {"settings on the left at 1.5", 1.5, 584, InspectorSide::left, RightPanel::settings, 1304, 1000 - 720,
         709},
        {"inspector on the right", 1.0, 389, InspectorSide::right, RightPanel::inspector, 769, 1000, 709},
        {"builder on the left", 1.0, 389, InspectorSide::left, RightPanel::panelBuilder, 889, 500, 709},
        {"inspector on the left at 2", 2.0, 778, InspectorSide::left, RightPanel::inspector, 1538, 240, 709},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.dpi, c.base, 1000, c.side);
        const int right = 1000 + c.base;
        const int columnScreenX = 1000 + mainArea->x();

        host->showRightPanel(c.panel);
        EXPECT_EQ(host->openPanel(), c.panel);
        EXPECT_TRUE(host->isBusy());
        int lastWidth = c.base;
        int moves = 0;
        for (int frame = 0; frame < 14 && host->isBusy(); ++frame) {
            driver.advanceBy(16);
            QCoreApplication::processEvents();
            const WindowBounds now = bounds();
            // Never shrinking while it grows; the edge on the far side of the panel stays put.
            EXPECT_GE(now.width, lastWidth);
            lastWidth = now.width;
            if (c.side == InspectorSide::left) {
                EXPECT_EQ(now.x + now.width, right);
            } else {
                EXPECT_EQ(now.x, 1000);
            }
            EXPECT_EQ(now.y, 50);
            EXPECT_EQ(now.height, 1100);
            // The column stays where it was on the screen.
            EXPECT_NEAR(now.x + mainArea->x() * c.dpi, columnScreenX, 1.0);
            EXPECT_EQ(mainArea->width(), qRound(c.base / c.dpi));
            moves = record->count("SetWindowPos");
        }
        settle();
        EXPECT_FALSE(host->isBusy());
        EXPECT_GT(moves, 3);
        EXPECT_EQ(bounds().width, c.width);
        EXPECT_EQ(bounds().x, c.x);
        EXPECT_EQ(host->minimumWindowSize().width(), c.minimumWidth);
        EXPECT_EQ(host->minimumWindowSize().height(), 740);

        host->hideRightPanel();
        // Shrinking needs the smaller minimum first.
        EXPECT_EQ(host->minimumWindowSize(), QSize(389, 740));
        settle();
        EXPECT_EQ(host->openPanel(), RightPanel::none);
        EXPECT_EQ(bounds(), (WindowBounds{1100, c.base, 1000, 50}));
        EXPECT_EQ(host->minimumWindowSize(), QSize(389, 740));
    }
}

TEST_F(SidePanelHostTest, TheGrowthEasesOutOverOneHundredSixtyMilliseconds)
{
    open(1.0, 389);
    host->showRightPanel(RightPanel::inspector);
    // Past half the time, ease-out quart has covered more than nine tenths of the way.
    driver.advanceBy(80);
    QCoreApplication::processEvents();
    EXPECT_GT(bounds().width, 389 + 380 * 0.85);
    EXPECT_LT(bounds().width, 769);
    EXPECT_TRUE(host->isBusy());
    driver.advanceBy(90);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(host->isBusy());
    EXPECT_EQ(bounds().width, 769);
}

TEST_F(SidePanelHostTest, SwapsResizeAtOnceByTheDifferenceOfTheWidths)
{
    struct Case
    {
        RightPanel from;
        RightPanel to;
        int change;
    };
    const Case cases[] = {
        {RightPanel::settings, RightPanel::inspector, -100},
        {RightPanel::inspector, RightPanel::panelBuilder, 120},
        {RightPanel::panelBuilder, RightPanel::settings, -20},
    };
    for (InspectorSide side : {InspectorSide::right, InspectorSide::left}) {
        for (const Case& c : cases) {
            open(1.0, 389, 1000, side);
            host->showRightPanel(c.from);
            settle();
            const WindowBounds before = bounds();
            record->clear();

            host->showRightPanel(c.to);
            // No animation and no waiting for the next turn of the event loop.
            EXPECT_FALSE(host->isBusy());
            EXPECT_EQ(host->openPanel(), c.to);
            EXPECT_EQ(record->count("SetWindowPos"), 1);
            EXPECT_EQ(bounds().width, before.width + c.change);
            EXPECT_EQ(bounds().x + (side == InspectorSide::left ? bounds().width : 0),
                      before.x + (side == InspectorSide::left ? before.width : 0));
            EXPECT_EQ(host->minimumWindowSize().width(), 709);
            settle();
            EXPECT_EQ(record->count("SetWindowPos"), 1);

            host->hideRightPanel();
            settle();
            EXPECT_EQ(bounds(), (WindowBounds{1100, 389, 1000, 50}));
        }
    }
}

TEST_F(SidePanelHostTest, MovesAskedInOneTurnMakeOneMoveToTheLastBounds)
{
    open(1.0, 389);
    host->deferSetBounds(1, 2, 400, 500);
    host->deferSetBounds(3, 4, 410, 510);
    host->deferSetBounds(5, 6, 420, 520);
    EXPECT_EQ(record->count("SetWindowPos"), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(record->count("SetWindowPos"), 1);
    EXPECT_EQ(record->setPos, (QList<int>{5, 6, 420, 520}));
    QCoreApplication::processEvents();
    EXPECT_EQ(record->count("SetWindowPos"), 1);
}

TEST_F(SidePanelHostTest, ARequestMadeWhileAChangeRunsRunsWhenItEnds)
{
    struct Case
    {
        const char* what;
        QList<RightPanel> requests; // none stands for a hide
        RightPanel open;
        int width;
    };
    const Case cases[] = {
        {"closed again within the animation",
         {RightPanel::inspector, RightPanel::none},
         RightPanel::none,
         389},
        {"the same panel twice toggles it",
         {RightPanel::settings, RightPanel::settings},
         RightPanel::none,
         389},
        {"another panel swaps to it",
         {RightPanel::settings, RightPanel::inspector},
         RightPanel::inspector,
         769},
        {"only the latest is kept",
         {RightPanel::inspector, RightPanel::none, RightPanel::settings, RightPanel::panelBuilder},
         RightPanel::panelBuilder,
         889},
        {"closed and opened again stays open",
         {RightPanel::inspector, RightPanel::none, RightPanel::inspector},
         RightPanel::inspector,
         769},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(1.0, 389);
        QList<QFuture<void>> runs;
        for (RightPanel request : c.requests) {
            runs.append(request == RightPanel::none ? host->hideRightPanel() : host->showRightPanel(request));
            driver.advanceBy(16);
        }
        EXPECT_EQ(host->expectedPanel(), c.open);
        for (int i = 0; i < 4; ++i) {
            settle();
        }
        EXPECT_FALSE(host->isBusy());
        EXPECT_EQ(host->openPanel(), c.open);
        EXPECT_EQ(bounds().width, c.width);
        EXPECT_EQ(bounds().x, 1000);
        for (const QFuture<void>& run : runs) {
            EXPECT_TRUE(run.isFinished());
        }
    }
}

TEST_F(SidePanelHostTest, AWindowManagerThatKeepsTheWindowOnScreenCausesNoDrift)
{
    // The window manager keeps the whole window inside a 1280-pixel screen.
    manager = [](const WindowRect& asked) {
        WindowRect r = asked;
        const int width = r.right - r.left;
        r.left = std::clamp(r.left, 0, std::max(0, 1280 - width));
        r.right = r.left + width;
        return r;
    };
    for (InspectorSide side : {InspectorSide::left, InspectorSide::right}) {
        const int startX = side == InspectorSide::left ? 10 : 880;
        open(1.0, 389, startX, side);
        for (int i = 0; i < 20; ++i) {
            host->showRightPanel(RightPanel::inspector);
            settle();
            EXPECT_EQ(bounds().width, 769);
            host->hideRightPanel();
            settle();
        }
        EXPECT_EQ(bounds(), (WindowBounds{1100, 389, startX, 50}));
    }

    // Moved by the user while open, the window closes where it now is.
    open(1.0, 389, 100, InspectorSide::right);
    host->showRightPanel(RightPanel::inspector);
    settle();
    record->rect = {300, 80, 300 + 769, 80 + 1100};
    host->hideRightPanel();
    settle();
    EXPECT_EQ(bounds(), (WindowBounds{1100, 389, 300, 80}));
}

TEST_F(SidePanelHostTest, ThePanelSitsBesideTheColumnAndItsContentLivesWhileItIsOpen)
{
    int built = 0;
    for (InspectorSide side : {InspectorSide::right, InspectorSide::left}) {
        open(1.0, 389, 1000, side);
        QPointer<QWidget> content;
        host->setContentFactory([&](RightPanel, QWidget* parent) {
            ++built;
            content = new QWidget(parent);
            return content.data();
        });
        host->showRightPanel(RightPanel::inspector);
        settle();
        ASSERT_TRUE(content);
        EXPECT_EQ(host->content(), content.data());
        auto* slot = host->findChild<QWidget*>(QStringLiteral("sidePanelSlot"));
        ASSERT_TRUE(slot);
        EXPECT_TRUE(slot->isVisible());
        EXPECT_EQ(slot->width(), 380);
        EXPECT_EQ(mainArea->width(), 389);
        EXPECT_EQ(mainArea->x(), side == InspectorSide::left ? 380 : 0);
        EXPECT_EQ(slot->x(), side == InspectorSide::left ? 0 : 389);
        host->hideRightPanel();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(content);
        EXPECT_FALSE(slot->isVisible());
        EXPECT_EQ(mainArea->width(), 389);
    }
    EXPECT_EQ(built, 2);
}

// The edit switch decides on the panel expected at the end: clicked three times in a row, on, off,
// on, the inspector ends open whenever the clicks fall, also while the hide of the second runs.
TEST_F(SidePanelHostTest, ClicksDuringAHideEndAsTheLastOneAsked)
{
    for (const int gapMs : {100, 130, 160}) {
        SCOPED_TRACE(gapMs);
        open(1.0, 389);
        // What the switch does: closes the inspector when it is to be open, else opens it.
        const auto click = [this] {
            if (host->expectedPanel() == RightPanel::inspector) {
                host->hideRightPanel();
            } else {
                host->showRightPanel(RightPanel::inspector);
            }
        };
        for (int i = 0; i < 3; ++i) {
            click();
            for (int ms = 0; ms < gapMs; ms += 10) {
                driver.advanceBy(10);
            }
        }
        EXPECT_EQ(host->expectedPanel(), RightPanel::inspector);
        for (int i = 0; i < 4; ++i) {
            settle();
        }
        EXPECT_EQ(host->openPanel(), RightPanel::inspector);
        EXPECT_EQ(bounds().width, 769);
    }
}

// The window manager's minimum is for the inside of the window, while the base width is its outer
// width with the frame: the frame comes off, so a window framed by one pixel on each side still
// cannot be made narrower than its column and 320 pixels of the panel.
TEST(SidePanelMinimumWidth, IsTheInsideOfTheBaseAndThreeHundredTwentyOfThePanel)
{
    struct Case
    {
        const char* what;
        RightPanel panel;
        int basePhysical;
        double dpi;
        int frame;
        int minimum;
    };
    const Case cases[] = {
        {"framed by a pixel on each side", RightPanel::inspector, 391, 1.0, 2, 709},
        {"no frame", RightPanel::inspector, 389, 1.0, 0, 709},
        {"settings at 1.5", RightPanel::settings, 584, 1.5, 0, 709},
        {"builder at 2, framed", RightPanel::panelBuilder, 786, 2.0, 4, 709},
        {"no panel", RightPanel::none, 391, 1.0, 2, 389},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(minimumWindowWidth(c.panel, c.basePhysical, c.dpi, c.frame), c.minimum) << c.what;
    }
}

// Growing or shrinking at its left edge, the window keeps its old pixels against its right edge
// until it has drawn the new size, so the column does not move on the screen meanwhile; on the
// right, and once the change has ended, the pixels stay against the left edge as usual.
TEST_F(SidePanelHostTest, AWindowChangingAtItsLeftEdgeKeepsItsPixelsAgainstTheRightOne)
{
    for (InspectorSide side : {InspectorSide::left, InspectorSide::right}) {
        const bool left = side == InspectorSide::left;
        SCOPED_TRACE(left ? "left" : "right");
        open(1.0, 389, 1000, side);
        host->showRightPanel(RightPanel::inspector);
        driver.advanceBy(16);
        EXPECT_EQ(record->anchoredRight, left);
        settle();
        EXPECT_FALSE(record->anchoredRight);

        host->hideRightPanel();
        driver.advanceBy(16);
        EXPECT_EQ(record->anchoredRight, left);
        settle();
        EXPECT_FALSE(record->anchoredRight);
    }
}

// A panel built ahead of time opens without being built again: the click only starts the
// widening. Once it has closed, a new one is built the next time.
TEST_F(SidePanelHostTest, APreparedPanelOpensWithoutABuildAndIsUsedOnce)
{
    open(1.0, 389);
    int built = 0;
    QPointer<QWidget> last;
    host->setContentFactory([&](RightPanel, QWidget* parent) {
        ++built;
        last = new QWidget(parent);
        return last.data();
    });
    host->prepare(RightPanel::inspector);
    host->prepare(RightPanel::inspector);
    EXPECT_EQ(built, 1);
    ASSERT_TRUE(last);
    EXPECT_FALSE(last->isVisible());
    EXPECT_TRUE(host->isPrepared(RightPanel::inspector));
    const QPointer<QWidget> prepared = last;

    host->showRightPanel(RightPanel::inspector);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(host->content(), prepared.data());
    EXPECT_FALSE(host->isPrepared(RightPanel::inspector));
    settle();
    EXPECT_TRUE(prepared->isVisible());
    EXPECT_EQ(prepared->window(), window.get());
    // The open panel is not prepared a second time.
    host->prepare(RightPanel::inspector);
    EXPECT_EQ(built, 1);

    host->hideRightPanel();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(prepared);
    // Another panel than the one prepared is built as before.
    host->prepare(RightPanel::inspector);
    host->showRightPanel(RightPanel::settings);
    EXPECT_EQ(built, 3);
    EXPECT_TRUE(host->isPrepared(RightPanel::inspector));
    settle();
}
