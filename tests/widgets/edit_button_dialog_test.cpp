/*
 * Checks EditButtonDialog on button "k" of a one-button panel, using the panels store fixture,
 * fake file dialogs and a recording window backend. openOn builds the panel, optionally begins
 * editing, shows the dialog and finds it among the top-level widgets. Each case must then end it
 * with save, reject or another way of closing, and wait for closed before opening the next one.
 * part looks children up by object name. The tests cover the type chosen from the output, what
 * Save writes, when Save is disabled, leaving without saving, broken images, a button deleted
 * meanwhile, view versus edit mode, and text saved as it stands.
 */
#include "ui/dialogs/edit_button_dialog.h"

#include "l10n/localization_scope.h"
#include "platform/fake/recording_window_backend.h"
#include "platform/window_mode_manager.h"
#include "services/image_cache.h"

#include "support/fake_file_dialogs.h"
#include "unit/panels_store_fixture.h"
#include "widgets/widget_events.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace qb;
using namespace qb::test;

namespace {

// The dialog on button "k" of a one-button panel, with recorded file dialogs and window calls.
class EditButtonDialogTest : public PanelsStoreTest
{
public:
    // The English locale lets texts such as the "Edit Button" title be compared literally.
    EditButtonDialogTest() : windows(RecordingWindowBackend::install())
    {
        WindowModeManager::reset();
        LocalizationScope::instance().setLocale(AppLocale{"en", {}, {}});
    }
    ~EditButtonDialogTest() override
    {
        // Any dialog a test left open is deleted before the store it works on is reset.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<EditButtonDialog*>(w)) {
                delete w;
            }
        }
        store.reset();
        LocalizationScope::instance().setLocale(std::nullopt);
        WindowModeManager::reset();
    }

    // With editing set, the store begins editing before the dialog opens, so the dialog works on
    // the working copy.
    EditButtonDialog* openOn(const std::optional<QString>& output,
                             const std::optional<QString>& imagePath = {}, bool editing = false)
    {
        // The button's geometry 20, 20, 60, 30 and colour #123456 are checked later to be
        // untouched by saving.
        openWith({panel(QStringLiteral("P"), {PanelButton(QStringLiteral("k"), "Knee", output, 20, 20, 60, 30,
                                                          imagePath, QStringLiteral("#123456"))})});
        if (editing) {
            store->beginEditing();
        }
        // closed finishes when the dialog is done, whether it was saved or left.
        closed = EditButtonDialog::show(nullptr, QStringLiteral("k"),
                                        {.panels = *store,
                                         .images = ImageCache::instance(),
                                         .windowModes = WindowModeManager::instance(),
                                         .files = &files});
        QCoreApplication::processEvents();
        // Dialogs from earlier cases may still be top level, so only a visible one is taken, and
        // the last one found wins.
        dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<EditButtonDialog*>(w); d && d->isVisible()) {
                dialog = d;
            }
        }
        EXPECT_TRUE(dialog);
        return dialog;
    }

    template <typename T = QWidget> T* part(const char* name) const
    {
        T* found = dialog->findChild<T*>(QString::fromLatin1(name));
        // A missing child fails the test with its name, but null is still returned.
        EXPECT_TRUE(found) << name;
        return found;
    }
    void setLabel(const QString& text) { part<QLineEdit>("labelField")->setText(text); }
    void choose(const char* badge) { part<QAbstractButton>(badge)->click(); }
    bool saveEnabled() const { return part<QPushButton>("saveButton")->isEnabled(); }
    void save()
    {
        part<QPushButton>("saveButton")->click();
        // The ASSERT in this void helper returns only from save, so callers carry on after a
        // failed wait.
        ASSERT_TRUE(waitFor(closed));
    }
    // The panel has a single button, so the first live button is the one edited.
    PanelButton saved() const { return store->liveButtons().first(); }

    std::shared_ptr<WindowRecord> windows;
    FakeFileDialogs files;
    EditButtonDialog* dialog = nullptr;
    QFuture<void> closed;
};

TEST_F(EditButtonDialogTest, OpensOnTheTypeTheOutputNames)
{
    using T = EditButtonDialog::OutputType;
    // Spaces around a whole-output token still count as that type, an image or file shows only its
    // file name, and a link keeps inner spaces.
    const struct Case
    {
        std::optional<QString> output;
        T type;
        QString text;
        QString link;
        QString shownName;
        bool canSave;
    } cases[] = {
        {QStringLiteral("Hello {{date}}"), T::text, QStringLiteral("Hello {{date}}"), {}, {}, true},
        {std::nullopt, T::text, {}, {}, {}, true},
        {QStringLiteral("  {{image:/scans/knee.png}}  "), T::image, {}, {}, QStringLiteral("knee.png"), true},
        {QStringLiteral("{{file:C:\\Docs\\form.pdf}}"), T::file, {}, {}, QStringLiteral("form.pdf"), true},
        {QStringLiteral("{{url:example.com/a b}}"), T::link, {}, QStringLiteral("example.com/a b"), {}, true},
        // Tokens need something inside them.
        {QStringLiteral("{{url:}}"), T::text, QStringLiteral("{{url:}}"), {}, {}, true},
        {QStringLiteral("{{image:}}"), T::text, QStringLiteral("{{image:}}"), {}, {}, true},
        // Only a whole-output token counts.
        {QStringLiteral("see {{url:a.com}}"), T::text, QStringLiteral("see {{url:a.com}}"), {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.value_or("<none>").toStdString());
        openOn(c.output);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->outputType(), c.type);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit Button"));
        EXPECT_EQ(part<QLineEdit>("labelField")->text(), QStringLiteral("Knee"));
        EXPECT_EQ(part<QPlainTextEdit>("textField")->toPlainText(), c.text);
        EXPECT_EQ(part<QLineEdit>("linkField")->text(), c.link);
        if (c.type == T::image) {
            EXPECT_EQ(part<QLabel>("imageName")->text(), c.shownName);
            EXPECT_EQ(part<QPushButton>("imageButton")->text(), QStringLiteral("Change Image..."));
        } else if (c.type == T::file) {
            EXPECT_EQ(part<QLabel>("fileName")->text(), c.shownName);
        }
        // Picks the object name of the type's radio button.
        EXPECT_TRUE(part<QAbstractButton>(c.type == T::text    ? "outputTypeText"
                                          : c.type == T::image ? "outputTypeImage"
                                          : c.type == T::file  ? "outputTypeFile"
                                                               : "outputTypeLink")
                        ->isChecked());
        EXPECT_EQ(saveEnabled(), c.canSave);
        // Each case ends with reject and a wait, so the next openOn finds a fresh dialog.
        dialog->reject();
        ASSERT_TRUE(waitFor(closed));
    }
}

TEST_F(EditButtonDialogTest, SavesLabelOutputAndPictureByType)
{
    // 12 + 40,000 characters, to show that a link is not cut short on saving.
    const QString longLink = QStringLiteral("example.org/") + QString(40000, QLatin1Char('x'));
    const struct Case
    {
        const char* name;
        std::optional<QString> output;
        std::optional<QString> imagePath;
        std::function<void(EditButtonDialogTest&)> act;
        std::optional<QString> expectedOutput;
        std::optional<QString> expectedImagePath;
        // The label most cases keep unchanged.
        QString expectedLabel = QStringLiteral("Knee");
    } cases[] = {
        {"text kept as typed, label trimmed", QStringLiteral("a"), std::nullopt,
         [](auto& t) {
             t.setLabel(QStringLiteral("  Knee L  "));
             t.template part<QPlainTextEdit>("textField")->setPlainText(QStringLiteral("  two\nlines "));
         },
         QStringLiteral("  two\nlines "), std::nullopt, QStringLiteral("Knee L")},
        {"blank text clears the output", QStringLiteral("a"), std::nullopt,
         [](auto& t) { t.template part<QPlainTextEdit>("textField")->setPlainText(QStringLiteral("  \n ")); },
         std::nullopt, std::nullopt},
        {"file to empty text keeps the label and clears the output", QStringLiteral("{{file:/d/form.pdf}}"),
         std::nullopt, [](auto& t) { t.choose("outputTypeText"); }, std::nullopt, std::nullopt},
        {"link without a scheme gets https", QStringLiteral("a"), std::nullopt,
         [](auto& t) {
             t.choose("outputTypeLink");
             t.template part<QLineEdit>("linkField")->setText(QStringLiteral("  example.com/x  "));
         },
         QStringLiteral("{{url:https://example.com/x}}"), std::nullopt},
        {"link with a scheme is kept", QStringLiteral("a"), std::nullopt,
         [](auto& t) {
             t.choose("outputTypeLink");
             t.template part<QLineEdit>("linkField")->setText(QStringLiteral("ftp://files.example.com"));
         },
         QStringLiteral("{{url:ftp://files.example.com}}"), std::nullopt},
        {"mail link is kept", QStringLiteral("a"), std::nullopt,
         [](auto& t) {
             t.choose("outputTypeLink");
             t.template part<QLineEdit>("linkField")->setText(QStringLiteral("mailto:desk@example.com"));
         },
         QStringLiteral("{{url:mailto:desk@example.com}}"), std::nullopt},
        {"mail link in capitals is kept too", QStringLiteral("a"), std::nullopt,
         [](auto& t) {
             t.choose("outputTypeLink");
             t.template part<QLineEdit>("linkField")->setText(QStringLiteral("MAILTO:desk@example.com"));
         },
         QStringLiteral("{{url:MAILTO:desk@example.com}}"), std::nullopt},
        {"a link of 40,000 characters is saved whole", QStringLiteral("a"), std::nullopt,
         [&](auto& t) {
             t.choose("outputTypeLink");
             t.template part<QLineEdit>("linkField")->setText(longLink);
         },
         QStringLiteral("{{url:https://") + longLink + QStringLiteral("}}"), std::nullopt},
        {"an image chosen becomes output and picture", QStringLiteral("a"), QStringLiteral("/pics/label.png"),
         [](auto& t) {
             t.choose("outputTypeImage");
             t.files.nextPath = QStringLiteral("/scans/knee.jpg");
             t.template part<QPushButton>("imageButton")->click();
         },
         QStringLiteral("{{image:/scans/knee.jpg}}"), QStringLiteral("/scans/knee.jpg")},
        {"leaving the pasted image drops its picture", QStringLiteral("{{image:/scans/knee.jpg}}"),
         QStringLiteral("/scans/knee.jpg"),
         [](auto& t) {
             t.choose("outputTypeText");
             t.template part<QPlainTextEdit>("textField")->setPlainText(QStringLiteral("knee"));
         },
         QStringLiteral("knee"), std::nullopt},
        {"a label picture of its own stays", QStringLiteral("{{image:/scans/knee.jpg}}"),
         QStringLiteral("/pics/label.png"),
         [](auto& t) {
             t.choose("outputTypeFile");
             t.files.nextPath = QStringLiteral("/d/form.pdf");
             t.template part<QPushButton>("fileButton")->click();
         },
         QStringLiteral("{{file:/d/form.pdf}}"), QStringLiteral("/pics/label.png")},
        {"a cancelled file dialog keeps the file", QStringLiteral("{{file:/d/form.pdf}}"), std::nullopt,
         [](auto& t) {
             t.files.nextPath.reset();
             t.template part<QPushButton>("fileButton")->click();
         },
         QStringLiteral("{{file:/d/form.pdf}}"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openOn(c.output, c.imagePath);
        ASSERT_TRUE(dialog);
        c.act(*this);
        // Every action here must leave Save enabled, or the case would test the wrong thing.
        ASSERT_TRUE(saveEnabled());
        save();
        const PanelButton b = saved();
        EXPECT_EQ(b.label(), c.expectedLabel);
        EXPECT_EQ(b.output(), c.expectedOutput);
        EXPECT_EQ(b.imagePath(), c.expectedImagePath);
        // Everything else of the button is as it was, and it is on disk.
        EXPECT_EQ(b.colorHex(), QStringLiteral("#123456"));
        EXPECT_EQ(QRectF(b.x(), b.y(), b.width(), b.height()), QRectF(20, 20, 60, 30));
        // Outside edit mode the saved button is already on disk and equal to the live one.
        EXPECT_EQ(panelsOnDisk().first().buttons().first(), b);
    }
}

TEST_F(EditButtonDialogTest, SaveNeedsALabelAndTheChosenTypesContent)
{
    const struct Case
    {
        const char* name;
        std::function<void(EditButtonDialogTest&)> act;
    } cases[] = {
        {"blank label",
         [](auto& t) {
             t.setLabel(QStringLiteral("   "));
         }},
        {"image without a file",
         [](auto& t) {
             t.choose("outputTypeImage");
         }},
        {"file without a file",
         [](auto& t) {
             t.choose("outputTypeFile");
         }},
        {"blank link",
         [](auto& t) {
             t.choose("outputTypeLink");
             t.template part<QLineEdit>("linkField")->setText(QStringLiteral("  "));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openOn(QStringLiteral("a"));
        ASSERT_TRUE(dialog);
        c.act(*this);
        // The action leaves the dialog with nothing it can save.
        EXPECT_FALSE(saveEnabled());
        // Enter in the label field does nothing either.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(part<QLineEdit>("labelField"), &enter);
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->isVisible());
        // No write at all reached disk, neither from the click nor from Enter.
        EXPECT_EQ(writer.writes.size(), 0);
        dialog->reject();
        ASSERT_TRUE(waitFor(closed));
    }
}

TEST_F(EditButtonDialogTest, EnterInTheLinkFieldSaves)
{
    openOn(QStringLiteral("{{url:https://a.example}}"));
    part<QLineEdit>("linkField")->setText(QStringLiteral("b.example"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Enter in the link field saves, unlike Enter in the label field when Save is disabled.
    QApplication::sendEvent(part<QLineEdit>("linkField"), &enter);
    ASSERT_TRUE(waitFor(closed));
    EXPECT_EQ(saved().output(), QStringLiteral("{{url:https://b.example}}"));
}

TEST_F(EditButtonDialogTest, EscapeCancelAndAClickOutsideLeaveTheButtonAlone)
{
    // A separate top-level window to click in, outside the dialog.
    QWidget outside;
    outside.resize(100, 100);
    outside.show();
    const struct Case
    {
        const char* name;
        std::function<void(EditButtonDialogTest&)> close;
    } cases[] = {
        {"escape",
         [](auto& t) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(t.template part<QLineEdit>("labelField"), &escape);
         }},
        {"cancel",
         [](auto& t) {
             t.template part<QPushButton>("cancelButton")->click();
         }},
        {"click outside",
         [&](auto&) {
             clickAt(&outside, QPointF(50, 50));
         }},
        {"click in another program",
         [](auto& t) {
             // Activating the dialog and then no window at all acts like focus moving to another
             // program.
             QApplication::setActiveWindow(t.dialog);
             QCoreApplication::processEvents();
             QApplication::setActiveWindow(nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openOn(QStringLiteral("a"));
        ASSERT_TRUE(dialog);
        setLabel(QStringLiteral("Changed"));
        c.close(*this);
        ASSERT_TRUE(waitFor(closed));
        // The label was changed to "Changed" before leaving, yet it stays "Knee".
        EXPECT_EQ(saved().label(), QStringLiteral("Knee"));
        EXPECT_EQ(writer.writes.size(), 0);
        // Back in view mode, as after Cancel.
        EXPECT_FALSE(WindowModeManager::instance().isEditMode());
    }
}

TEST_F(EditButtonDialogTest, ABrokenOrMissingImageShowsTheWarningAndCanStillBeSaved)
{
    const QString folder = support.supportFolder();
    // One real 8×4 image, one file of text named as a PNG, one missing path and one folder named
    // as a PNG. Only the first is a readable image.
    QImage(8, 4, QImage::Format_RGB32).save(folder + QStringLiteral("/real.png"));
    writeBytes(folder + QStringLiteral("/fake.png"), "not an image at all");
    QDir().mkpath(folder + QStringLiteral("/folder.png"));
    const struct Case
    {
        QString path;
        bool warning;
    } cases[] = {
        {folder + QStringLiteral("/real.png"), false},
        {folder + QStringLiteral("/fake.png"), true},
        {folder + QStringLiteral("/gone.png"), true},
        {folder + QStringLiteral("/folder.png"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        openOn(QStringLiteral("{{image:") + c.path + QStringLiteral("}}"));
        ASSERT_TRUE(dialog);
        // The thumbnail's showsWarning property is set only for paths that give no image.
        EXPECT_EQ(part<QLabel>("imageThumbnail")->property("showsWarning").toBool(), c.warning);
        ASSERT_TRUE(saveEnabled());
        save();
        // The output is saved unchanged even when it points at no image.
        EXPECT_EQ(saved().output(), QStringLiteral("{{image:") + c.path + QStringLiteral("}}"));
    }
}

TEST_F(EditButtonDialogTest, AButtonDeletedMeanwhileIsNotRecreatedAndTheDialogCloses)
{
    openOn(QStringLiteral("a"));
    setLabel(QStringLiteral("Changed"));
    // The button is removed from the store while the dialog is still open.
    store->quickDelete({QStringLiteral("k")});
    const qsizetype writes = writer.writes.size();
    save();
    EXPECT_TRUE(store->liveButtons().isEmpty());
    // The write count from before saving stays as it is, so saving adds no write.
    EXPECT_EQ(writer.writes.size(), writes);
    EXPECT_TRUE(panelsOnDisk().first().buttons().isEmpty());
}

TEST_F(EditButtonDialogTest, InViewModeTheWindowTakesTheFocusOnlyWhileTheDialogIsOpen)
{
    openOn(QStringLiteral("a"));
    // Opening in view mode switches to edit mode for as long as the dialog is open.
    EXPECT_TRUE(WindowModeManager::instance().isEditMode());
    setLabel(QStringLiteral("Changed"));
    save();
    EXPECT_FALSE(WindowModeManager::instance().isEditMode());
    EXPECT_EQ(saved().label(), QStringLiteral("Changed"));
    // Outside edit mode the change is saved at once, with a history copy first.
    EXPECT_EQ(panelsOnDisk().first().buttons().first().label(), QStringLiteral("Changed"));
}

TEST_F(EditButtonDialogTest, InEditModeTheWorkingCopyChangesAndNothingIsSaved)
{
    // The third argument begins editing before the dialog opens.
    openOn(QStringLiteral("a"), std::nullopt, true);
    setLabel(QStringLiteral("Changed"));
    save();
    EXPECT_EQ(saved().label(), QStringLiteral("Changed"));
    // The edited button becomes the selection, and the change can be undone.
    EXPECT_EQ(store->state().selection, QStringList{"k"});
    EXPECT_TRUE(store->state().canUndo());
    // The disk still holds the old label, since only the working copy changed.
    EXPECT_EQ(panelsOnDisk().first().buttons().first().label(), QStringLiteral("Knee"));
}

} // namespace

// Text from other platforms or a word processor goes back exactly as it came: a visit to the field
// leaves it, and typing changes only what was typed.
TEST_F(EditButtonDialogTest, TheOutputIsSavedExactlyAsItStands)
{
    // Windows and old Mac line endings, no-break spaces, a Unicode line separator, tabs and
    // trailing spaces.
    const QString texts[] = {
        QStringLiteral("line one\r\nline two\r\n"),  QStringLiteral("old\rmac\r"),
        QStringLiteral("no\u00A0break\u00A0spaces"), QStringLiteral("line\u2028separator"),
        QStringLiteral("\ttabbed\tcolumns\t"),       QStringLiteral("trailing spaces   \n  and more  "),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        openOn(text);
        auto* field = part<QPlainTextEdit>("textField");
        // Focusing the field and then the label field visits it without typing.
        focus(field);
        focus(part<QLineEdit>("labelField"));
        save();
        EXPECT_EQ(saved().output(), std::optional<QString>(text));

        openOn(text);
        field = part<QPlainTextEdit>("textField");
        focus(field);
        // One "!" typed at the end must be the only change to the text.
        field->moveCursor(QTextCursor::End);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Exclam, Qt::NoModifier, QStringLiteral("!"));
        QApplication::sendEvent(field, &press);
        save();
        EXPECT_EQ(saved().output(), std::optional<QString>(text + QLatin1Char('!')));
    }
}
