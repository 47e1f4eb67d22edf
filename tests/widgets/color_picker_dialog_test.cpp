#include "ui/widgets/color_picker_dialog.h"

#include "widgets/widget_events.h"

#include <QApplication>
#include <QColorDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

using namespace qb;
using namespace qb::test;

namespace {

// Escape in a field of the embedded picker is Cancel for the whole dialog, instead of hiding the
// picker and leaving an empty dialog open.
TEST(ColorPickerDialogTest, EscapeInsideThePickerCancels)
{
    const struct
    {
        Qt::Key key;
        QDialog::DialogCode result;
    } cases[] = {{Qt::Key_Escape, QDialog::Rejected}};
    for (const auto& c : cases) {
        QPointer<ColorPickerDialog> dialog = new ColorPickerDialog(QColor(QStringLiteral("#336699")));
        std::optional<int> finished;
        QObject::connect(dialog, &QDialog::finished, [&finished](int result) { finished = result; });
        dialog->show();
        auto* field = dialog->findChild<QColorDialog*>()->findChild<QLineEdit*>();
        ASSERT_TRUE(field);
        focus(field);
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(field, &press);
        QApplication::processEvents();
        EXPECT_EQ(finished, std::optional<int>(c.result));
        if (dialog) {
            EXPECT_FALSE(dialog->isVisible());
            delete dialog;
        }
    }
}

} // namespace
