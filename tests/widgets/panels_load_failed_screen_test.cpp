/*
 * Exercises the screen shown when the panels file cannot be read, driven through its buttons.
 * openBroken writes an unparsable file, loads the store, and builds the screen with fake file
 * dialogs. Its confirmation callback returns `answer`, and notices are only recorded. The tests
 * check three things: what each action leaves in the store and on disk, that the unreadable bytes
 * survive in an emergency copy, and that the screen is never left busy.
 */
#include "ui/screens/panels_load_failed_screen.h"

#include "l10n/localization_scope.h"
#include "services/panels_file.h"
#include "stores/settings_manager.h"
#include "utils/uuid.h"

#include "support/fake_file_dialogs.h"
#include "unit/panels_store_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace qb;
using namespace qb::test;

namespace {

// Cut off mid-object, so it is not valid JSON and the store's load is expected to fail.
const QByteArray kBroken = "{ \"not\": a panel file";

// The screen over a store whose panel file could not be read, with dialogs and a confirmation
// that answer as the test says.
class RecoveryScreenTest : public PanelsStoreTest
{
protected:
    RecoveryScreenTest() : manager(nullptr)
    {
        // English is forced so that the texts below can be compared literally; the destructor
        // restores the default.
        LocalizationScope::instance().setLocale(AppLocale{"en", {}, {}});
    }
    ~RecoveryScreenTest() override
    {
        // The screen goes first because it was built over the store and the settings it outlives
        // otherwise.
        screen.reset();
        LocalizationScope::instance().setLocale(std::nullopt);
    }

    void openBroken()
    {
        writeBytes(panelsFile(), kBroken);
        open();
        ASSERT_TRUE(store->state().loadFailed);
        PanelsLoadFailedScreen::Collaborators c{
            .panels = *store, .settings = manager, .backups = *backups, .dialogs = &dialogs};
        c.confirm = [this](const ConfirmRequest& request) {
            asked.append(request);
            return answer;
        };
        c.showNotice = [this](const Notice& n) {
            notices.append(n);
        };
        screen = std::make_unique<PanelsLoadFailedScreen>(c);
        screen->resize(389, 760);
        screen->show();
        QApplication::processEvents();
    }

    QPushButton* action(const char* name) const { return screen->findChild<QPushButton*>(name); }
    bool shown(const char* name) const
    {
        QWidget* w = screen->findChild<QWidget*>(name);
        return w && w->isVisibleTo(screen.get());
    }
    QString backupFile(const QString& name, const QByteArray& bytes)
    {
        // The file lies outside the backup folder, so a restore reads whatever path the dialog
        // returns rather than relying on the default folder.
        const QString path = support.supportFolder() + QStringLiteral("/elsewhere/") + name;
        writeBytes(path, bytes);
        return path;
    }
    QStringList emergencyCopies() const
    {
        // Counts copies by file name pattern, so each failed load with a new clock time adds one.
        return QDir(backupRoot()).entryList({"panels_emergency_*.json"}, QDir::Files);
    }

    SettingsManager manager;
    FakeFileDialogs dialogs;
    bool answer = true;
    QList<ConfirmRequest> asked;
    QList<Notice> notices;
    std::unique_ptr<PanelsLoadFailedScreen> screen;
};

} // namespace

TEST_F(RecoveryScreenTest, ExplainsTheFailureAndShowsWhereTheCopyIs)
{
    openBroken();
    EXPECT_EQ(screen->findChild<QLabel*>("recoveryTitle")->text(), "Couldn't load your panels");
    ASSERT_TRUE(store->state().emergencyBackupPath);
    EXPECT_TRUE(shown("recoveryPath"));
    // The full path is checked through the widget's pathText property, independent of how the
    // label shortens it on screen.
    EXPECT_EQ(screen->findChild<QWidget*>("recoveryPath")->property("pathText").toString(),
              *store->state().emergencyBackupPath);
    EXPECT_EQ(action("restoreFromBackupButton")->text(), "Restore from Backup");
    EXPECT_EQ(action("tryAgainButton")->text(), "Try Again");
    EXPECT_EQ(action("startFreshButton")->text(), "Start Fresh");
    EXPECT_FALSE(shown("recoverySpinner"));
}

TEST_F(RecoveryScreenTest, WithoutACopyThePathBoxIsAbsentAndStartFreshSaysWhyItRefused)
{
    // Something holds the copy's name, so the unreadable file cannot be copied aside.
    QDir().mkpath(backupRoot() + "/panels_emergency_2026-03-04T09-00-00.000.json");
    openBroken();
    ASSERT_FALSE(store->state().emergencyBackupPath);
    EXPECT_FALSE(shown("recoveryPath"));

    action("startFreshButton")->click();
    EXPECT_TRUE(store->state().loadFailed);
    // Start Fresh refused without a copy, so the unreadable file must remain untouched.
    EXPECT_EQ(readBytes(panelsFile()), kBroken);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].kind, NoticeKind::failure);
    EXPECT_TRUE(notices[0].text.contains("could not be copied")) << notices[0].text.toStdString();
    EXPECT_FALSE(screen->isBusy());
}

TEST_F(RecoveryScreenTest, RestoreAsksInTheBackupFolderAndKeepsTheBrokenFile)
{
    const QList<PanelDefinition> saved{panel("Knee", {qb::test::button("Flexion")}), panel("Hip")};
    struct Case
    {
        const char* name;
        std::optional<QByteArray> file; // none: the dialog is cancelled
        bool recovered;
        std::optional<Notice> notice;
    };
    const Case cases[] = {
        {"cancelled", std::nullopt, false, std::nullopt},
        {"two panels", PanelsFile::encode(saved), true,
         Notice{"Backup restored successfully", NoticeKind::success}},
        {"no panel", QByteArray("[]"), false,
         Notice{"Failed to restore backup: This file contains no panels", NoticeKind::failure}},
        {"not JSON", QByteArray("nothing here"), false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.reset();
        screen.reset();
        // Each load's copy takes the time for its name.
        time.clock.advanceMs(5);
        notices.clear();
        dialogs.requests.clear();
        openBroken();
        // A nullopt path makes the fake dialog answer as if cancelled.
        dialogs.nextPath = c.file ? std::optional(backupFile("backup.json", *c.file)) : std::nullopt;

        action("restoreFromBackupButton")->click();

        ASSERT_EQ(dialogs.requests.size(), 1);
        EXPECT_EQ(dialogs.requests[0].title, "Select Backup to Restore");
        EXPECT_EQ(dialogs.requests[0].folder, backupRoot());
        EXPECT_EQ(dialogs.requests[0].extensions, QStringList({"pnx", "ipnx", "json"}));
        EXPECT_TRUE(asked.isEmpty()) << "the recovery screen asks no confirmation";
        EXPECT_EQ(store->state().loadFailed, !c.recovered);
        if (c.notice) {
            ASSERT_EQ(notices.size(), 1);
            EXPECT_EQ(notices[0], *c.notice);
        } else if (!c.file) {
            EXPECT_TRUE(notices.isEmpty());
        } else {
            ASSERT_EQ(notices.size(), 1);
            EXPECT_EQ(notices[0].kind, NoticeKind::failure);
            EXPECT_TRUE(notices[0].text.startsWith("Failed to restore backup: "));
        }
        // The unreadable file survives as its copy, byte for byte, whatever happened.
        ASSERT_TRUE(store->state().emergencyBackupPath);
        EXPECT_EQ(readBytes(*store->state().emergencyBackupPath), kBroken);
        if (c.recovered) {
            EXPECT_EQ(titles(panelsOnDisk()), QStringList({"Knee", "Hip"}));
            // Restored panels get ids of their own, so an id that names an image folder is sound.
            for (const PanelDefinition& p : store->state().panels) {
                // Restored panels are expected to carry canonical UUID ids rather than the ids
                // stored in the backup file.
                EXPECT_TRUE(isCanonicalUuid(p.id())) << p.id().toStdString();
            }
        } else {
            EXPECT_EQ(readBytes(panelsFile()), kBroken);
        }
        EXPECT_FALSE(screen->isBusy());
    }
}

TEST_F(RecoveryScreenTest, TryAgainLoadsOnceTheFileIsReadable)
{
    openBroken();
    time.clock.advanceMs(5);
    action("tryAgainButton")->click();
    ASSERT_TRUE(waitFor(store->loading()));
    EXPECT_FALSE(screen->isBusy());
    EXPECT_TRUE(store->state().loadFailed);
    // One copy comes from openBroken and one from the retry, since the clock moved on in between.
    EXPECT_EQ(emergencyCopies().size(), 2) << "a failed retry keeps a new copy";

    writePanelsFile({panel("Shoulder")});
    action("tryAgainButton")->click();
    ASSERT_TRUE(waitFor(store->loading()));
    EXPECT_FALSE(store->state().loadFailed);
    EXPECT_EQ(titles(store->state().panels), QStringList({"Shoulder"}));
    EXPECT_FALSE(screen->isBusy());
}

TEST_F(RecoveryScreenTest, WhileAnActionRunsTheSpinnerStandsInForTheButtons)
{
    openBroken();
    bool busy = false;
    bool spinner = false;
    bool buttons = true;
    // Runs in the middle of Start Fresh's write, while the action is still in progress, so it sees
    // the busy state. The nested restore and start calls must be ignored: that is why only one
    // confirmation and no dialog are expected.
    writer.duringNextWrite = [&] {
        busy = screen->isBusy();
        spinner = shown("recoverySpinner");
        buttons = action("tryAgainButton")->isVisibleTo(screen.get());
        // Nothing else starts meanwhile.
        screen->restoreFromBackup();
        screen->startFresh();
    };
    action("startFreshButton")->click();
    EXPECT_TRUE(busy);
    EXPECT_TRUE(spinner);
    EXPECT_FALSE(buttons);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(dialogs.requests.isEmpty());
    EXPECT_FALSE(screen->isBusy());
    EXPECT_FALSE(shown("recoverySpinner"));
}

TEST_F(RecoveryScreenTest, StartFreshOnlyOnAnExplicitYes)
{
    // The no case runs first; a fresh store and screen for each pass keep a yes from inheriting
    // the no's state.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        store.reset();
        screen.reset();
        time.clock.advanceMs(5);
        asked.clear();
        openBroken();
        answer = yes;
        action("startFreshButton")->click();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].title, "Start fresh?");
        EXPECT_EQ(asked[0].goText, "Start Fresh");
        EXPECT_EQ(asked[0].cancelText, "Cancel");
        EXPECT_EQ(store->state().loadFailed, !yes);
        if (yes) {
            // Start Fresh is expected to leave four default panels on disk.
            EXPECT_EQ(panelsOnDisk().size(), 4) << "the default panels";
        } else {
            EXPECT_EQ(readBytes(panelsFile()), kBroken);
        }
        ASSERT_TRUE(store->state().emergencyBackupPath);
        EXPECT_EQ(readBytes(*store->state().emergencyBackupPath), kBroken);
        // Neither a yes nor a no produces a notice.
        EXPECT_TRUE(notices.isEmpty());
    }
}
