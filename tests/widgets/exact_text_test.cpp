/*
 * Tests that each kind of inspector text field stores its text unchanged, and stores it only after
 * the user edits it. A table of factories builds each kind with a callback that appends every
 * stored text to a list the test owns. For each sample text, the test places the field and a
 * second line edit in a window. It moves focus into the field and out again as a visit, then types
 * one character at the end and leaves. Single-line kinds skip texts that hold a line break.
 */
#include "ui/widgets/exact_text.h"
#include "ui/widgets/isolated_text_field.h"

#include "widgets/widget_events.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace qb;
using namespace qb::test;

namespace {

// Focuses the editor, moves the caret after the last character, and sends the text as a single key
// press with no key code, so the editor inserts exactly those characters. Any editor that is not a
// QPlainTextEdit is treated as a QLineEdit.
void typeAtEnd(QWidget* editor, const QString& text)
{
    focus(editor);
    if (auto* box = qobject_cast<QPlainTextEdit*>(editor)) {
        box->moveCursor(QTextCursor::End);
    } else {
        qobject_cast<QLineEdit*>(editor)->end(false);
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(editor, &press);
}

// One kind of field under test: a name for the failure trace, whether it holds a single line, and
// a factory that builds it already showing a text.
struct Field
{
    const char* name;
    // When true, sample texts containing '\n' or '\r' are skipped for this kind.
    bool oneLine;
    // Makes the field in the window, showing the text, and reports each stored text.
    std::function<LeaveCommitField*(QWidget* window, const QString& text, QStringList& stored)> make;
};

// Two button fields and two section fields. Within each pair, the entries differ only in the
// integer argument and, for buttons, the second string. Every factory sets the text before the
// field is shown, so that initial setting must not count as a user change.
const Field kFields[] = {
    {"button label", true,
     [](QWidget* window, const QString& text, QStringList& stored) {
         auto* f = new IsolatedButtonTextField(
             QStringLiteral("b"), QStringLiteral("Label"), 1,
             [&stored](const QString& t) { stored.append(t); }, window);
         f->setText(text);
         return f;
     }},
    {"button output", false,
     [](QWidget* window, const QString& text, QStringList& stored) {
         auto* f = new IsolatedButtonTextField(
             QStringLiteral("b"), QStringLiteral("Output"), 4,
             [&stored](const QString& t) { stored.append(t); }, window);
         f->setText(text);
         return f;
     }},
    {"section line", true,
     [](QWidget* window, const QString& text, QStringList& stored) {
         auto* f = new IsolatedTextField(
             QString(), 1, std::nullopt, [&stored](const QString& t) { stored.append(t); }, window);
         f->setValue(QStringLiteral("k"), text);
         return f;
     }},
    {"section box", false,
     [](QWidget* window, const QString& text, QStringList& stored) {
         auto* f = new IsolatedTextField(
             QString(), 3, std::nullopt, [&stored](const QString& t) { stored.append(t); }, window);
         f->setValue(QStringLiteral("k"), text);
         return f;
     }},
};

// Every text field of the inspector stores exactly what it holds, and only when the user changed
// it: a visit stores nothing, typing adds only what was typed, and no length is cut.
TEST(ExactTextTest, AFieldStoresExactlyWhatItHoldsAndOnlyWhenTheUserChangedIt)
{
    // Line-break styles, non-breaking spaces, a Unicode line separator, tabs, edge spaces and a
    // 100000-character string: each is something an editor could normalise, trim or cut.
    const QString boxTexts[] = {
        QStringLiteral("line one\r\nline two\r\n"),  QStringLiteral("old\rmac\r"),
        QStringLiteral("no\u00A0break\u00A0spaces"), QStringLiteral("line\u2028separator"),
        QStringLiteral("\ttabbed\tcolumns\t"),       QStringLiteral("trailing spaces   \n  and more  "),
        QString(100000, QLatin1Char('w')),
    };
    for (const Field& field : kFields) {
        SCOPED_TRACE(field.name);
        for (const QString& text : boxTexts) {
            // Only the first 40 characters go into the trace, so the long sample does not flood
            // the output.
            SCOPED_TRACE(text.left(40).toStdString());
            // A line holds no line break of its own.
            if (field.oneLine && (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))) {
                continue;
            }
            QWidget window;
            auto* column = new QVBoxLayout(&window);
            QStringList stored;
            LeaveCommitField* f = field.make(&window, text, stored);
            column->addWidget(f);
            auto* elsewhere = new QLineEdit(&window);
            column->addWidget(elsewhere);
            window.show();

            // Focusing in and straight out without typing is a visit; nothing may be stored and
            // the text must read back unchanged.
            focus(f->editor());
            focus(elsewhere);
            EXPECT_EQ(stored, QStringList());
            EXPECT_EQ(f->text(), text);

            // One typed character followed by leaving must store exactly one entry: the original
            // text plus "!".
            typeAtEnd(f->editor(), QStringLiteral("!"));
            focus(elsewhere);
            EXPECT_EQ(stored, QStringList{text + QLatin1Char('!')});
        }
    }
}

} // namespace
