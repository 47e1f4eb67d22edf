#include "ui/dialogs/outside_click.h"
#include "ui/widgets/variables_picker_view.h"

#include "support/async_wait.h"
#include "widgets/widget_events.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace qb;
using namespace qb::test;

namespace {

// Counts the presses and releases that reach it.
class ClickCounter : public QWidget
{
public:
    int presses = 0;
    int releases = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};

// A window of ours beside a dialog that closes on a click outside it.
class OutsideClickTest : public ::testing::Test
{
protected:
    OutsideClickTest()
    {
        window.resize(200, 200);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    ~OutsideClickTest() override { QApplication::setActiveWindow(nullptr); }

    // A dialog over the window, shown and active, with a button inside.
    std::unique_ptr<QDialog> openDialog()
    {
        auto dialog = std::make_unique<QDialog>(&window);
        dialog->resize(100, 100);
        new OutsideClickCloser(*dialog);
        auto* inside = new QPushButton(QStringLiteral("Inside"), dialog.get());
        inside->setObjectName(QStringLiteral("inside"));
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        QCoreApplication::processEvents();
        return dialog;
    }

public:
    ClickCounter window;

protected:
    // Runs the posted work, the activation check among it.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(OutsideClickTest, APressElsewhereClosesAsCancelAndReachesNothingBehind)
{
    auto dialog = openDialog();
    int rejected = 0;
    QObject::connect(dialog.get(), &QDialog::rejected, [&] { ++rejected; });

    // Clicks inside the dialog go where they always went.
    auto* inside = dialog->findChild<QPushButton*>(QStringLiteral("inside"));
    int clicks = 0;
    QObject::connect(inside, &QPushButton::clicked, [&] { ++clicks; });
    clickAt(inside, QPointF(5, 5));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(dialog->isVisible());

    // The press outside is held back, and the dialog closes on its release.
    const QPointF global = window.mapToGlobal(QPointF(150, 150));
    sendMouse(&window, QEvent::MouseButtonPress, global);
    EXPECT_TRUE(dialog->isVisible());
    sendMouse(&window, QEvent::MouseButtonRelease, global);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(rejected, 1);
    EXPECT_EQ(window.presses, 0);
    EXPECT_EQ(window.releases, 0);

    // A release whose press was held back is held back even when the dialog closed in between.
    dialog = openDialog();
    sendMouse(&window, QEvent::MouseButtonPress, global);
    dialog->reject();
    sendMouse(&window, QEvent::MouseButtonRelease, global);
    EXPECT_EQ(window.presses, 0);
    EXPECT_EQ(window.releases, 0);

    // Once closed, the window gets its clicks again.
    clickAt(&window, QPointF(150, 150));
    EXPECT_EQ(window.presses, 1);
    EXPECT_EQ(window.releases, 1);
}

TEST_F(OutsideClickTest, TheActivationLeavingTheProgramCloses)
{
    // A window opened from the dialog (a file dialog, say) keeps it open, and so does another
    // window of ours: a click there is the press filter's to handle.
    const struct Case
    {
        const char* name;
        std::function<QWidget*(OutsideClickTest&, QDialog&)> next;
        bool closes;
    } cases[] = {
        {"a window opened from the dialog",
         [](OutsideClickTest&, QDialog& dialog) -> QWidget* {
             auto* child = new QDialog(&dialog);
             child->show();
             return child;
         },
         false},
        {"another window of ours", [](OutsideClickTest& t, QDialog&) -> QWidget* { return &t.window; },
         false},
        {"another program", [](OutsideClickTest&, QDialog&) -> QWidget* { return nullptr; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = openDialog();
        ASSERT_EQ(QApplication::activeWindow(), dialog.get());
        QApplication::setActiveWindow(c.next(*this, *dialog));
        settle();
        EXPECT_EQ(dialog->isVisible(), !c.closes);
        if (c.closes) {
            EXPECT_EQ(dialog->result(), QDialog::Rejected);
        }
    }
}

// The variables dialog over a window of ours: a click beside it closes it without a pick.
TEST_F(OutsideClickTest, AClickBesideTheVariablesDialogClosesItWithoutAPick)
{
    const struct Case
    {
        const char* name;
        std::function<void(OutsideClickTest&, QDialog&)> close;
    } cases[] = {
        {"click beside",
         [](OutsideClickTest& t, QDialog&) {
             clickAt(&t.window, QPointF(150, 150));
         }},
        {"another program",
         [](OutsideClickTest&, QDialog&) {
             QApplication::setActiveWindow(nullptr);
         }},
        {"escape",
         [](OutsideClickTest&, QDialog& dialog) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&dialog, &escape);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList picked;
        QFuture<void> closed =
            VariablesPickerView::show(&window, [&](const QString& text) { picked.append(text); });
        QDialog* dialog = window.findChild<QDialog*>(QStringLiteral("variablesPickerDialog"));
        ASSERT_TRUE(dialog);
        QApplication::setActiveWindow(dialog);
        QCoreApplication::processEvents();
        c.close(*this, *dialog);
        ASSERT_TRUE(waitFor(closed));
        EXPECT_TRUE(picked.isEmpty());
        EXPECT_EQ(window.presses, 0);
        // The dialog deletes itself once closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(window.findChild<QDialog*>(QStringLiteral("variablesPickerDialog")));
    }
}

} // namespace
