// Window modes against openbox: clicks in view mode must leave the focus with the other
// program, clicks in edit mode take it, and a keyboard-focus job gives it back afterwards.

#include "platform/platform_backends.h"
#include "platform/window_backend.h"
#include "platform/window_helper.h"
#include "platform/window_mode_manager.h"
#include "utils/clock.h"

#include "support/async_wait.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace qb;

namespace {

using test::waitUntil;

// True when the condition holds throughout the period.
bool holdsFor(const std::function<bool()>& condition, int periodMs)
{
    return !waitUntil([&] { return !condition(); }, periodMs);
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

NativeWindow activeWindow()
{
    return run(QStringLiteral(QB_XDOTOOL), {QStringLiteral("getactivewindow")}).toULongLong();
}

class WindowE2ETest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installPlatformBackends();

        m_holderProcess.start(QStringLiteral(QB_FOCUS_HOLDER), QStringList());
        ASSERT_TRUE(m_holderProcess.waitForStarted());
        ASSERT_TRUE(waitUntil([this] { return m_holderProcess.canReadLine(); }));
        holder = m_holderProcess.readLine().trimmed().toULongLong();
        ASSERT_NE(holder, 0u);

        window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("Quillbeam e2e"));
        auto* layout = new QVBoxLayout(window.get());
        button = new QPushButton(QStringLiteral("Type"), window.get());
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window->setGeometry(100, 100, 240, 160);
        window->show();
        ASSERT_TRUE(
            waitUntil([this] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
        own = static_cast<NativeWindow>(window->winId());
        // As the root window does once its native window exists.
        WindowHelper::setOwnWindow(own);

        // As at start-up: the window has been shown and now stops taking the focus.
        WindowModeManager::instance().enableViewMode(true);
        ASSERT_TRUE(bringHolderToFront());
    }

    void TearDown() override
    {
        WindowHelper::setOwnWindow(0);
        window.reset();
        m_holderProcess.kill();
        m_holderProcess.waitForFinished();
        QCoreApplication::processEvents();
    }

    // Retried: a loaded machine may keep the window manager busy past one request's bound.
    bool bringHolderToFront()
    {
        return waitUntil(
            [this] { return WindowHelper::setForegroundWindow(holder) == 1 && activeWindow() == holder; });
    }

    // Clicks the button through the X server, as the user would, and waits until it arrived.
    void clickButton()
    {
        const int before = clicks;
        const qreal ratio = window->devicePixelRatio();
        const QPoint centre = button->mapToGlobal(button->rect().center());
        run(QStringLiteral(QB_XDOTOOL),
            // Away first: a move to where the pointer already is never completes with --sync.
            {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("1"), QStringLiteral("1"),
             QStringLiteral("mousemove"), QStringLiteral("--sync"),
             QString::number(qRound(centre.x() * ratio)), QString::number(qRound(centre.y() * ratio)),
             QStringLiteral("click"), QStringLiteral("1")});
        ASSERT_TRUE(waitUntil([&] { return clicks > before; })) << "the click did not reach the button";
    }

    QString protocols() const
    {
        return run(QStringLiteral(QB_XPROP),
                   {QStringLiteral("-id"), QString::number(own), QStringLiteral("WM_PROTOCOLS")});
    }

    // Ends the other program, so that its window no longer exists.
    void closeHolder()
    {
        m_holderProcess.kill();
        m_holderProcess.waitForFinished();
    }

    NativeWindow holder = 0;
    NativeWindow own = 0;
    std::unique_ptr<QWidget> window;
    QPushButton* button = nullptr;
    int clicks = 0;

private:
    QProcess m_holderProcess;
};

TEST_F(WindowE2ETest, ClickInViewModeLeavesTheFocusWithTheOtherProgramAndInEditModeTakesIt)
{
    EXPECT_FALSE(protocols().contains(QStringLiteral("WM_TAKE_FOCUS"))) << protocols().toStdString();
    EXPECT_TRUE(window->windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));

    clickButton();
    EXPECT_TRUE(holdsFor([this] { return activeWindow() == holder; }, 300));
    EXPECT_EQ(WindowHelper::getForegroundWindow(), holder);

    // Edit mode takes the focus at once, and a click takes it again.
    WindowModeManager::instance().enableEditMode();
    EXPECT_TRUE(protocols().contains(QStringLiteral("WM_TAKE_FOCUS")));
    EXPECT_TRUE(waitUntil([this] { return activeWindow() == own; }));
    ASSERT_TRUE(bringHolderToFront());
    clickButton();
    EXPECT_TRUE(waitUntil([this] { return activeWindow() == own; }));

    // Back to view mode: the next click leaves the focus where the user put it.
    WindowModeManager::instance().enableViewMode();
    ASSERT_TRUE(bringHolderToFront());
    clickButton();
    EXPECT_TRUE(holdsFor([this] { return activeWindow() == holder; }, 300));
}

TEST_F(WindowE2ETest, KeyboardFocusJobHasTheFocusAndGivesItBackAfterwards)
{
    NativeWindow activeDuringJob = 0;
    QFuture<int> result = WindowModeManager::instance().withKeyboardFocus([&] {
        activeDuringJob = activeWindow();
        return Scheduler::current().delay(std::chrono::milliseconds(50)).then(qb::uiContext(), [] {
            return 7;
        });
    });
    ASSERT_TRUE(test::waitFor(result));
    EXPECT_EQ(result.result(), 7);
    EXPECT_EQ(activeDuringJob, own);
    EXPECT_TRUE(waitUntil([this] { return activeWindow() == holder; }));
    EXPECT_FALSE(WindowModeManager::instance().isEditMode());

    clickButton();
    EXPECT_TRUE(holdsFor([this] { return activeWindow() == holder; }, 300));
}

// The switch to edit mode is clicked while the other program has the focus; once edit mode ends,
// that program has it again and the next click on a button leaves it there.
TEST_F(WindowE2ETest, LeavingEditModeGivesTheFocusBackToTheProgramThatHadIt)
{
    WindowModeManager& modes = WindowModeManager::instance();
    clickButton();
    modes.enableEditMode();
    ASSERT_TRUE(waitUntil([this] { return activeWindow() == own; }));
    clickButton();

    modes.enableViewMode();
    EXPECT_TRUE(waitUntil([this] { return activeWindow() == holder; }));
    clickButton();
    EXPECT_TRUE(holdsFor([this] { return activeWindow() == holder; }, 300));

    // A program closed meanwhile gets nothing, and its vanished window ends nothing of ours.
    modes.enableEditMode();
    ASSERT_TRUE(waitUntil([this] { return activeWindow() == own; }));
    closeHolder();
    ASSERT_TRUE(waitUntil([this] { return !windowBackend().windowExists(holder); }));
    modes.enableViewMode();
    EXPECT_FALSE(modes.isEditMode());
    EXPECT_TRUE(holdsFor([this] { return activeWindow() != holder; }, 300));
}

TEST_F(WindowE2ETest, ForegroundWindowAndBoundsWorkOnTheLiveWindow)
{
    EXPECT_EQ(WindowHelper::getForegroundWindow(), holder);
    WindowModeManager::instance().enableEditMode();
    EXPECT_EQ(WindowHelper::setForegroundWindow(own), 1);
    EXPECT_EQ(activeWindow(), own);
    EXPECT_EQ(WindowHelper::setForegroundWindow(holder), 1);
    EXPECT_EQ(WindowHelper::getForegroundWindow(), holder);

    EXPECT_DOUBLE_EQ(WindowHelper::getDpiScale(), 1.0);
    WindowHelper::setBounds(50, 60, 400, 300);
    EXPECT_TRUE(waitUntil([] {
        const WindowBounds b = WindowHelper::getWindowBounds();
        return b.x == 50 && b.y == 60 && b.width == 400 && b.height == 300;
    })) << WindowHelper::getWindowBounds().x
        << "," << WindowHelper::getWindowBounds().y << " " << WindowHelper::getWindowBounds().width << "x"
        << WindowHelper::getWindowBounds().height;
    // Moving does not take the focus.
    EXPECT_EQ(activeWindow(), holder);
}

} // namespace
