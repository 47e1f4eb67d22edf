#include "ui/dialogs/custom_color_dialog.h"
#include "ui/widgets/color_picker_dialog.h"

#include "widgets/widget_events.h"

#include <QApplication>
#include <QColorDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include <functional>

#include <gtest/gtest.h>

using namespace qb;
using namespace qb::test;

namespace {

// Escape in a field of the embedded picker is Cancel for the whole dialog, instead of hiding the
// picker and leaving an empty dialog open: in the inspector's picker and the canvas menu's.
TEST(ColorPickerDialogTest, EscapeInsideThePickerCancels)
{
    const QColor start(QStringLiteral("#336699"));
    const struct
    {
        const char* name;
        std::function<QDialog*()> make;
    } cases[] = {{"inspector",
                  [&start] {
                      return new ColorPickerDialog(start);
                  }},
                 {"canvas menu", [&start] {
                      return new CustomColorDialog(start);
                  }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<QDialog> dialog = c.make();
        std::optional<int> finished;
        QObject::connect(dialog, &QDialog::finished, [&finished](int result) { finished = result; });
        dialog->show();
        auto* field = dialog->findChild<QColorDialog*>()->findChild<QLineEdit*>();
        ASSERT_TRUE(field);
        focus(field);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(field, &press);
        QApplication::processEvents();
        EXPECT_EQ(finished, std::optional<int>(QDialog::Rejected));
        if (dialog) {
            EXPECT_FALSE(dialog->isVisible());
            delete dialog;
        }
    }
}

} // namespace
