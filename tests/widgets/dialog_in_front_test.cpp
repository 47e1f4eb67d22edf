#include "ui/dialogs/dialog_in_front.h"

#include "platform/fake/recording_window_backend.h"

#include "support/async_wait.h"

#include <QApplication>
#include <QPointer>
#include <QVariant>
#include <QWindow>

#include <gtest/gtest.h>

using namespace qb;

namespace {

constexpr NativeWindow kOtherProgram = 0x2002;

class DialogInFrontTest : public ::testing::Test
{
protected:
    DialogInFrontTest() : record(RecordingWindowBackend::install()) { WindowModeManager::reset(); }
    ~DialogInFrontTest() override
    {
        WindowModeManager::reset();
        setWindowBackendFactory({});
    }

    std::shared_ptr<WindowRecord> record;
};

// A dialog shown from view mode belongs to the window of the widget it came from, stays alive and
// ours while the window manager still names it as the front window after it closed, so the focus
// goes back to the program the user writes in, and is deleted after that.
TEST_F(DialogInFrontTest, TheClosedDialogCountsAsOursUntilTheFocusIsBack)
{
    const struct Case
    {
        DialogShow how;
        Qt::WindowModality modality;
    } cases[] = {{DialogShow::windowModal, Qt::WindowModal}, {DialogShow::asSet, Qt::NonModal}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.how));
        record->clear();
        record->foreground = kOtherProgram;
        QWidget window;
        auto* inside = new QWidget(&window);
        window.show();
        QPointer<QDialog> dialog;
        QFuture<int> closed = showInFront(
            WindowModeManager::instance(), inside, c.how,
            [&dialog](QWidget* parent) {
                dialog = new QDialog(parent);
                return dialog.data();
            },
            [this](QDialog& shown, int result) {
                // The window manager has not moved the focus on yet.
                record->foreground = static_cast<NativeWindow>(shown.winId());
                return result * 10;
            });
        QCoreApplication::processEvents();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->parentWidget(), &window);
        EXPECT_EQ(dialog->windowModality(), c.modality);
        EXPECT_TRUE(WindowModeManager::instance().isEditMode());
        EXPECT_EQ(dialog->windowHandle()->property(kNativeWindowProperty).value<qulonglong>(),
                  dialog->winId());

        dialog->done(3);
        ASSERT_TRUE(test::waitFor(closed));
        EXPECT_EQ(closed.result(), 30);
        EXPECT_EQ(record->count(QStringLiteral("SetForeground")), 1);
        EXPECT_EQ(record->foreground, kOtherProgram);
        EXPECT_FALSE(WindowModeManager::instance().isEditMode());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(dialog);
    }
}

} // namespace
