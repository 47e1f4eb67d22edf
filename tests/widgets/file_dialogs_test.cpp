/*
 * Tests the file dialog helpers: the requests built for panel import and export, and that the ask
 * functions return the chosen path or nothing. answer() polls on a zero-interval timer while the
 * ask call runs its modal dialog. It records the dialog's title, filters, offered file name and an
 * image of its accept button into Seen, then accepts with a path or rejects. Qt's own dialogs are
 * forced so the modal widget is a QFileDialog the test can reach. The last test checks that a
 * parent's style sheet does not change how the dialog's disabled accept button is drawn.
 */
#include "ui/dialogs/file_dialogs.h"

#include "ui/widgets/mac_section.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace qb;

namespace {

// What answer() read from the dialog before answering it.
struct Seen
{
    QString title;
    QStringList filters;
    // The last path segment of the first selected file as the dialog opened, that is, the name it
    // offers.
    QString offeredName;
    // The dialog's accept button as drawn, while nothing is chosen.
    QImage acceptButton;
};

// Runs `ask` and answers the file dialog it opens: with `path` chosen, or cancelled when empty.
std::optional<QString> answer(const std::function<std::optional<QString>()>& ask, const QString& path,
                              Seen& seen)
{
    // The timer fires inside the dialog's modal event loop; an interval of 0 checks at every turn
    // until the dialog is the active modal widget.
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            return;
        }
        // Stopping first makes each dialog be read and answered once.
        poll.stop();
        QImage accept;
        // Open is tried before Save, so both open and save dialogs are covered; with neither
        // button the image stays null.
        if (auto* box = dialog->findChild<QDialogButtonBox*>()) {
            QAbstractButton* button = box->button(QDialogButtonBox::Open);
            if (!button) {
                button = box->button(QDialogButtonBox::Save);
            }
            if (button) {
                accept = button->grab().toImage();
            }
        }
        seen = {dialog->windowTitle(), dialog->nameFilters(),
                dialog->selectedFiles().value(0).section(QLatin1Char('/'), -1), accept};
        // An empty path cancels, so the ask function should return nullopt.
        if (path.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(path);
            // The call goes through QDialog, but virtual dispatch still runs QFileDialog's own
            // accept.
            static_cast<QDialog*>(dialog)->accept(); // public there
        }
    });
    poll.start();
    // ask() blocks until the timer's handler closes the dialog.
    return ask();
}

TEST(FileDialogs, PanelRequests)
{
    const FileDialogRequest import = importPanelRequest();
    EXPECT_EQ(import.title, "Import Panel");
    EXPECT_EQ(import.extensions, QStringList({"pnx", "ipnx", "json"}));
    EXPECT_EQ(fileDialogFilter(import.extensions), "*.pnx *.ipnx *.json");

    const PanelDefinition knee(std::nullopt, "Hip/Knee", std::nullopt, {}, PanelDefinition::interactiveKind,
                               InteractivePanelSpec());
    const FileDialogRequest exportKnee = exportPanelRequest(knee);
    EXPECT_EQ(exportKnee.title, "Export Panel");
    // The "/" in the panel name becomes "-", and the interactive kind gets the "ipnx" extension;
    // the plain panel below gets "pnx".
    EXPECT_EQ(exportKnee.suggestedName, "Hip-Knee.ipnx");
    EXPECT_EQ(exportKnee.extensions, QStringList({"ipnx"}));
    EXPECT_EQ(exportPanelRequest(PanelDefinition(std::nullopt, "Neck")).extensions, QStringList({"pnx"}));
}

TEST(FileDialogs, AskGivesTheChosenPathOrNothing)
{
    QTemporaryDir dir;
    const QString existing = dir.path() + "/neck.pnx";
    // Creates the file so the open dialog has a real file to select.
    QFile(existing).open(QIODevice::WriteOnly);
    // Set before any dialog opens, so the helpers build widget dialogs instead of native ones.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);

    Seen seen;
    EXPECT_EQ(answer([] { return askForFileToOpen(nullptr, importPanelRequest()); }, existing, seen),
              existing);
    EXPECT_EQ(seen.title, "Import Panel");
    EXPECT_EQ(seen.filters, QStringList({"*.pnx *.ipnx *.json"}));
    EXPECT_EQ(answer([] { return askForFileToOpen(nullptr, importPanelRequest()); }, {}, seen), std::nullopt);

    const FileDialogRequest save = exportPanelRequest(PanelDefinition(std::nullopt, "Neck"));
    const QString target = dir.path() + "/new.pnx";
    EXPECT_EQ(answer([&] { return askForFileToSave(nullptr, save); }, target, seen), target);
    EXPECT_EQ(seen.title, "Export Panel");
    // The save dialog offers the name exportPanelRequest suggested.
    EXPECT_EQ(seen.offeredName, "Neck.pnx");
    EXPECT_EQ(answer([&] { return askForFileToSave(nullptr, save); }, {}, seen), std::nullopt);
}

// A parent styled with dark disabled buttons must not restyle the file dialog opened from it or
// from its child: its accept button must draw exactly as with no parent.
TEST(FileDialogs, OurStyleSheetsStayOffQtsDialogs)
{
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // A view styled as the side panels are, whose disabled buttons are filled dark.
    QWidget styled;
    styled.setStyleSheet(macButtonStyle() +
                         QStringLiteral("QPushButton:disabled { background-color: black; color: black; }"));
    auto* child = new QWidget(&styled);
    styled.show();

    const FileDialogRequest request{QStringLiteral("Select Backup to Restore"), {}, {"pnx", "ipnx", "json"}};
    // Baseline drawn from a dialog with no parent.
    Seen plain;
    EXPECT_EQ(answer([&] { return askForFileToOpen(nullptr, request); }, {}, plain), std::nullopt);
    // Without a baseline image, two null images would compare equal and the check below would
    // prove nothing.
    ASSERT_FALSE(plain.acceptButton.isNull());
    for (QWidget* parent : {&styled, child}) {
        Seen seen;
        EXPECT_EQ(answer([&] { return askForFileToOpen(parent, request); }, {}, seen), std::nullopt);
        EXPECT_EQ(seen.title, "Select Backup to Restore");
        // The accept button, disabled while the name field is empty, looks as Qt draws it.
        EXPECT_TRUE(seen.acceptButton == plain.acceptButton);
    }
    // The folder dialog also takes its title from the argument given.
    Seen folder;
    EXPECT_EQ(
        answer([&] { return askForFolder(child, QStringLiteral("Backups Folder"), QString()); }, {}, folder),
        std::nullopt);
    EXPECT_EQ(folder.title, "Backups Folder");
}

} // namespace
