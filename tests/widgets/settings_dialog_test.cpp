/*
 * Tests the settings dialog: that each control writes its preference key to the file at once, that
 * controls show stored values, that sections follow the mode, and the unlock message. Also covered
 * are re-texting on a language change, backup and restore with their notices, the backups folder,
 * the about and help pages, and two animations. The fixture extends the panel store fixture,
 * builds a SettingsManager over preferences.json in the support folder, and hands the dialog fake
 * file dialogs plus confirm and notice hooks that record their calls. Because a rebuild replaces a
 * tab's controls while the old ones wait for deletion, find() returns only controls on pages still
 * in the settingsPages stack, and settle() flushes events and those deletions between steps.
 * storedValue reads the file itself, so each check proves the value reached disk.
 */
#include "ui/screens/settings_dialog.h"

#include "l10n/localization_scope.h"
#include "main/quillbeam_app.h"
#include "services/preference_keys.h"
#include "services/preference_store.h"
#include "stores/settings_manager.h"
#include "ui/dialogs/help_dialog.h"
#include "ui/widgets/mac_section.h"
#include "utils/site_links.h"

#include "support/fake_file_dialogs.h"
#include "support/manual_animation_driver.h"
#include "support/recording_desktop_opener.h"
#include "unit/panels_store_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qb;
using namespace qb::test;

namespace {

// Holds every wait until the test releases it.
class HoldingScheduler final : public Scheduler
{
public:
    // Records each requested delay in milliseconds and returns the future of a started promise,
    // which stays unfinished until releaseAll.
    QFuture<void> delay(std::chrono::milliseconds duration) override
    {
        waits.append(static_cast<int>(duration.count()));
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        held.append(promise);
        return promise->future();
    }
    void releaseAll()
    {
        // std::exchange empties held before any promise finishes, so a delay requested while they
        // finish lands in the fresh list and stays held; waits keeps every request.
        for (const auto& promise : std::exchange(held, {})) {
            promise->finish();
        }
    }
    QList<int> waits;
    QList<std::shared_ptr<QPromise<void>>> held;
};

// The panel over a settings store kept in a preference file of its own, and a panel store on a
// temporary support folder for the backup tab.
class SettingsDialogTest : public PanelsStoreTest
{
protected:
    SettingsDialogTest()
    {
        // The English locale and a fixed application version make the tab, section, notice and
        // version texts known.
        LocalizationScope::instance().setLocale(AppLocale{"en", {}, {}});
        QCoreApplication::setApplicationVersion(QStringLiteral("1.4.3"));
    }
    ~SettingsDialogTest() override
    {
        // The dialog may be null here, which delete allows; it goes before the globals are put
        // back.
        delete dialog;
        LocalizationScope::instance().setLocale(std::nullopt);
        QCoreApplication::setApplicationVersion(QString());
    }

    QString preferencesPath() const { return support.supportFolder() + QStringLiteral("/preferences.json"); }

    // Each call builds a fresh SettingsManager over the same preferences file, so values stored
    // earlier in a test are read back by the new panel. confirm records the request and returns
    // answer, and showNotice records the notice. The 480 by 900 size and processEvents let the
    // layout settle before the first lookup.
    SettingsDialog& openPanel(const QList<PanelDefinition>& panels = {panel("Knee")})
    {
        openWith(panels);
        manager = std::make_unique<SettingsManager>(PreferenceStore::open(preferencesPath()));
        SettingsDialog::Collaborators c{
            .panels = *store, .settings = *manager, .backups = *backups, .dialogs = &dialogs};
        c.confirm = [this](const ConfirmRequest& request) {
            asked.append(request);
            return answer;
        };
        c.showNotice = [this](const Notice& n) {
            notices.append(n);
        };
        dialog = new SettingsDialog(c);
        dialog->resize(480, 900);
        dialog->show();
        QApplication::processEvents();
        return *dialog;
    }

    // The control of that name in the panel as it is now (a rebuild replaces the controls).
    template <typename T = QWidget> T* find(const QString& name) const
    {
        // Several controls can share a name while replaced tabs await deletion; the first live one
        // is returned, or null if there is none.
        for (T* found : dialog->findChildren<T*>(name)) {
            if (isLive(found)) {
                return found;
            }
        }
        return nullptr;
    }
    static bool isLive(QWidget* w)
    {
        // Tabs replaced by a rebuild wait for deletion beside the live ones, out of the stack.
        for (QWidget* p = w; p && p->parentWidget(); p = p->parentWidget()) {
            if (auto* stack = qobject_cast<QStackedWidget*>(p->parentWidget());
                stack && stack->objectName() == "settingsPages") {
                return stack->indexOf(p) >= 0;
            }
        }
        return true;
    }
    // Shown on its tab, whichever tab is in front.
    static bool onItsTab(QWidget* w)
    {
        // Visibility is taken relative to the enclosing scroll area whose name ends in Tab, so a
        // control on a tab behind the current one still counts as shown; outside any tab, plain
        // visibility decides.
        for (QWidget* p = w; p; p = p->parentWidget()) {
            if (p->objectName().endsWith("Tab") && qobject_cast<QScrollArea*>(p)) {
                return w->isVisibleTo(p);
            }
        }
        return w->isVisible();
    }
    bool shown(const QString& name) const
    {
        // A missing control counts as not shown.
        QWidget* w = find(name);
        return w && onItsTab(w);
    }
    void settle()
    {
        QApplication::processEvents();
        // Deleting the replaced tabs after processing events keeps find and sectionTitles on the
        // current controls only.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    json::Json storedValue(const QString& key) const
    {
        QFile file(preferencesPath());
        // With no file yet the value reads as nullptr; a key absent from the file reads as a
        // default Json, which is how a cleared key is checked.
        if (!file.open(QIODevice::ReadOnly)) {
            return nullptr;
        }
        const json::Json all = json::parse(file.readAll());
        const std::string k = key.toStdString();
        return all.contains(k) ? all[k] : json::Json();
    }
    QStringList sectionTitles(const char* tab) const
    {
        QStringList result;
        // Only sections visible on their tab count, so sections hidden by simple mode drop out.
        for (MacSection* section : find(tab)->findChildren<MacSection*>()) {
            if (onItsTab(section)) {
                result.append(section->title());
            }
        }
        return result;
    }

    // Replaced by each openPanel.
    std::unique_ptr<SettingsManager> manager;
    FakeFileDialogs dialogs;
    RecordingDesktopOpener opener;
    // What the confirm hook answers.
    bool answer = true;
    QList<ConfirmRequest> asked;
    QList<Notice> notices;
    // Deleted by the destructor or by tests that reopen the panel.
    SettingsDialog* dialog = nullptr;
};

} // namespace

TEST_F(SettingsDialogTest, EveryControlWritesItsKeyAtOnce)
{
    openPanel();
    // Automatic speed first, so the automatic typing delay slider is shown when its case runs.
    manager->setInjectionSpeed(InjectionSpeed::automatic);
    settle();
    struct Case
    {
        const char* name;
        std::function<void()> act;
        QString key;
        json::Json expected;
    };
    // A step is not the stored value: step 7 stores 0.07, 18 stores 1.5, 0 stores 50.0 and 4
    // stores 20.0.
    const auto slide = [this](const char* name, int step) {
        return [this, name, step] {
            find<QSlider>(name)->setValue(step);
        };
    };
    const auto click = [this](const QString& name) {
        return [this, name] {
            find<QAbstractButton>(name)->click();
        };
    };
    // Cases run in order on one panel: the backup switch is clicked twice to write false then
    // true, and the language goes to entry 3, "ja", then back to entry 0, the system default,
    // which stores null.
    const Case cases[] = {
        {"font family", [this] { find<QComboBox>("fontFamilyDropdown")->activated(6); },
         PreferenceKeys::fontFamily, "Georgia"},
        {"hover magnification", slide("hoverMagnificationSlider", 7), PreferenceKeys::hoverMagnification,
         0.07},
        {"panel opens left", click("panelOpensLeftButton"), PreferenceKeys::inspectorSide,
         static_cast<int>(InspectorSide::left)},
        {"quick actions bar", click("showQuickActionsBarSwitch"), PreferenceKeys::showQuickActionsBar, false},
        {"vibrant colours", click("vibrantColoursSwitch"), PreferenceKeys::vibrantColours, true},
        {"tab size", slide("panelTabSizeSlider", 18), PreferenceKeys::navPillScale, 1.5},
        {"image width", slide("interactiveImageSizeSlider", 0), PreferenceKeys::interactiveImageWidth, 50.0},
        {"automatic typing delay", slide("autoTypingSpeedSlider", 4), PreferenceKeys::autoTypingSpeedMS,
         20.0},
        {"injection speed", click("injectionSpeed_Typewriter"), PreferenceKeys::injectionSpeed, "Typewriter"},
        {"automatic backups", click("autoBackupSwitch"), PreferenceKeys::autoBackupEnabled, false},
        {"automatic backups again", click("autoBackupSwitch"), PreferenceKeys::autoBackupEnabled, true},
        {"backup interval", click("backupInterval_Weekly"), PreferenceKeys::backupInterval, "Weekly"},
        {"backups to keep", slide("backupsToKeepSlider", 25), PreferenceKeys::backupsToRetain, 25},
        {"language", [this] { find<QComboBox>("languageDropdown")->activated(3); },
         PreferenceKeys::localeCode, "ja"},
        {"system language", [this] { find<QComboBox>("languageDropdown")->activated(0); },
         PreferenceKeys::localeCode, json::Json()},
        {"simple mode", click("simpleModeSwitch"), PreferenceKeys::simpleMode, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        // Each write is checked in the file before any settle, so it must not wait for a later
        // turn.
        EXPECT_EQ(storedValue(c.key), c.expected);
        // A language or simple-mode change rebuilds controls; settle drops the old ones before the
        // next find.
        settle();
    }
    // Every chip writes its ratio, the chosen one too.
    manager->setSimpleMode(false);
    settle();
    for (const SettingsDialog::AspectChoice& choice : SettingsDialog::aspectChoices()) {
        for (QPushButton* chip : dialog->findChildren<QPushButton*>("aspectRatioChip")) {
            if (isLive(chip) && chip->text() == choice.text) {
                chip->click();
                // The second click lands on the already chosen chip and must still write its
                // ratio.
                chip->click();
            }
        }
        EXPECT_DOUBLE_EQ(storedValue(PreferenceKeys::interactiveImageAspectRatio).get<double>(),
                         choice.ratio);
    }
}

TEST_F(SettingsDialogTest, ControlsShowTheStoredValues)
{
    openPanel();
    struct Case
    {
        const char* name;
        std::function<void(SettingsManager&)> store;
        const char* control;
        QString shows;
    };
    const auto comboText = [this](const char* name) {
        return find<QComboBox>(name)->currentText();
    };
    const auto labelText = [this](const char* name) {
        return find<QLabel>(name)->text();
    };
    // Unknown values fall back in the control only: "fr" shows System Default and an unknown
    // family the default family. Numbers show without fractions: 92.4 reads 92px, and 10.9 reads
    // 10ms, not 11.
    const Case cases[] = {
        {"unknown language", [](SettingsManager& m) { m.setLocaleCode(QString("fr")); }, "languageDropdown",
         "System Default"},
        {"German", [](SettingsManager& m) { m.setLocaleCode(QString("de")); }, "languageDropdown", "Deutsch"},
        {"unknown family", [](SettingsManager& m) { m.setFontFamily("Helvetica"); }, "fontFamilyDropdown",
         "Segoe UI"},
        {"hover 7 %", [](SettingsManager& m) { m.setHoverMagnification(0.07); },
         "hoverMagnificationSliderValue", "7%"},
        {"tab size", [](SettingsManager& m) { m.setNavPillScale(1.0); }, "panelTabSizeSliderValue", "100%"},
        {"image width by hand", [](SettingsManager& m) { m.setInteractiveImageWidth(92.4); },
         "interactiveImageSizeSliderValue", "92px"},
        {"typing delay", [](SettingsManager& m) { m.setAutoTypingSpeedMS(10.9); },
         "autoTypingSpeedSliderValue", "10ms"},
        {"backups kept", [](SettingsManager& m) { m.setBackupsToRetain(7); }, "backupsRetentionCaption",
         "Keeps your 7 most recent automatic backups, plus one per day for 30 days and one per month for a "
         "year. "
         "Manual backups are never deleted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.store(*manager);
        // Lets the store's change reach the control before it is read.
        settle();
        const QString name = QLatin1String(c.control);
        // Dropdowns report their current text, other controls their value label.
        const QString shown = name.endsWith("Dropdown") ? comboText(c.control) : labelText(c.control);
        EXPECT_EQ(shown, c.shows);
    }
    // The stored values themselves are left as they were.
    EXPECT_EQ(storedValue(PreferenceKeys::fontFamily), "Helvetica");

    struct Chip
    {
        double stored;
        int chosen;
    };
    // 1.33 gives index 1, 0.76 index 2, 1.0 index 0 and 16/9 index 3; 1.2857 matches no choice and
    // gives -1.
    for (const Chip& chip :
         {Chip{1.2857, -1}, Chip{1.33, 1}, Chip{0.76, 2}, Chip{1.0, 0}, Chip{16.0 / 9, 3}}) {
        EXPECT_EQ(SettingsDialog::aspectChoiceIndex(chip.stored), chip.chosen) << chip.stored;
    }
}

TEST_F(SettingsDialogTest, SectionsFollowSimpleModeTheSpeedAndAutomaticBackups)
{
    openPanel();
    // Full mode shows every section of the general tab in this order.
    EXPECT_EQ(sectionTitles("generalTab"),
              QStringList({"Mode", "Language", "Typography", "Interaction", "Layout", "Appearance",
                           "Text Injection", "Resources"}));
    EXPECT_EQ(sectionTitles("backupTab"), QStringList({"Automatic Backups", "Manual Backup"}));
    EXPECT_TRUE(shown("templatesFolderBox"));

    manager->setInjectionSpeed(InjectionSpeed::automatic);
    settle();
    EXPECT_TRUE(shown("autoSpeedBox"));
    find<QAbstractButton>("injectionSpeed_Fast")->click();
    // The speed box hides on the click itself, without a settle.
    EXPECT_FALSE(shown("autoSpeedBox"));

    manager->setAutoBackupEnabled(true);
    settle();
    EXPECT_TRUE(shown("autoBackupDetails"));
    find<QAbstractButton>("autoBackupSwitch")->click();
    EXPECT_FALSE(shown("autoBackupDetails"));
    // With automatic backups off, the details hide while the caption stays.
    EXPECT_TRUE(shown("backupSettingsCaption"));

    find<QAbstractButton>("simpleModeSwitch")->click();
    settle();
    // Simple mode drops Interaction and Layout, swaps the templates folder box for the download
    // box and leaves the backup tab without sections.
    EXPECT_EQ(sectionTitles("generalTab"),
              QStringList({"Mode", "Language", "Typography", "Appearance", "Text Injection", "Resources"}));
    EXPECT_TRUE(shown("downloadPanelsBox"));
    EXPECT_FALSE(shown("templatesFolderBox"));
    EXPECT_TRUE(sectionTitles("backupTab").isEmpty());
}

TEST_F(SettingsDialogTest, FiveQuickSwitchesUnlockTheOtherNameWithAMessageOnce)
{
    test::ManualAnimationDriver animations;
    HoldingScheduler waits;
    // The scheduler and animation driver are in place before the panel opens, so the dialog's
    // delays and fades use them.
    Scheduler::setCurrent(&waits);
    openPanel();
    EXPECT_EQ(find<QLabel>("simpleModeTitle")->text(), "Simple Mode");
    EXPECT_FALSE(shown("tavorinUnlockedMessage"));
    for (int i = 0; i < 5; ++i) {
        // Switches 500 ms apart on the fake clock count as quick; the fifth one unlocks.
        time.clock.advanceMs(500);
        find<QAbstractButton>("simpleModeSwitch")->click();
        settle();
    }
    ASSERT_TRUE(manager->state().tavorinModeUnlocked);
    EXPECT_TRUE(dialog->isUnlockMessageShown());
    EXPECT_TRUE(shown("tavorinUnlockedMessage"));
    // The unlocked name replaces Simple Mode in the switch title.
    EXPECT_EQ(find<QLabel>("simpleModeTitle")->text(), "Tavorin Mode");
    // Showing the message asks for one delay of kUnlockMessageMs, held until released.
    EXPECT_EQ(waits.waits, QList<int>({SettingsDialog::kUnlockMessageMs}));

    // The message fades out over 250 ms and is gone after it.
    animations.advanceBy(0);
    // Any animation started with the message runs to its end before the held delay is released.
    animations.advanceBy(250);
    // Releasing the held delay ends the message time and starts the 250 ms fade.
    waits.releaseAll();
    settle();
    EXPECT_FALSE(dialog->isUnlockMessageShown());
    animations.advanceBy(0);
    animations.advanceBy(125);
    // Halfway through the fade the message is still shown.
    EXPECT_TRUE(shown("tavorinUnlockedMessage"));
    animations.advanceBy(125);
    EXPECT_FALSE(shown("tavorinUnlockedMessage"));
    // A later switch neither asks for another delay nor shows the message again.
    find<QAbstractButton>("simpleModeSwitch")->click();
    settle();
    EXPECT_EQ(waits.waits.size(), 1) << "no second message";
    EXPECT_FALSE(shown("tavorinUnlockedMessage"));
    // Puts back the fixture's scheduler, since waits is a local that dies with the test.
    Scheduler::setCurrent(&time.scheduler);
}

TEST_F(SettingsDialogTest, ChoosingALanguageRetextsThePanelAtOnceAndKeepsTheUpdateSection)
{
    openPanel();
    // The root window's wiring: the language follows the setting.
    manager->select(
        dialog, [](const SettingsState& s) { return s.localeCode; },
        [](const std::optional<QString>& code) {
            LocalizationScope::instance().setLocale(localeToLocale(code));
        });
    auto* updates = new QLabel(QStringLiteral("update section"));
    // The update section comes from outside the dialog and must survive a rebuild.
    dialog->setUpdateSection(updates);
    dialog->setCurrentTab(SettingsDialog::Tab::about);
    EXPECT_TRUE(shown("updatesSection"));

    // Entry 2 is German.
    find<QComboBox>("languageDropdown")->activated(2);
    settle();
    EXPECT_EQ(storedValue(PreferenceKeys::localeCode), "de");
    // Tabs, dropdown and section titles take the new language after a settle without reopening the
    // panel, and the about tab stays in front.
    EXPECT_EQ(find<QToolButton>("tabGeneral")->text(), "Allgemein");
    EXPECT_EQ(find<QToolButton>("tabBackup")->text(), "Sichern");
    EXPECT_EQ(find<QComboBox>("languageDropdown")->currentText(), "Deutsch");
    EXPECT_TRUE(sectionTitles("generalTab").contains("Modus"));
    EXPECT_EQ(dialog->currentTab(), SettingsDialog::Tab::about);
    // The update section is the same widget, in the new about tab.
    EXPECT_EQ(dialog->updateSection(), updates);
    // The same widget now sits in the new about tab's updates section and is visible within the
    // dialog.
    EXPECT_TRUE(find("updatesSection")->isAncestorOf(updates));
    EXPECT_TRUE(updates->isVisibleTo(dialog));
}

TEST_F(SettingsDialogTest, BackUpNowReportsItsOutcome)
{
    struct Case
    {
        const char* name;
        QList<PanelDefinition> panels;
        Notice notice;
        int snapshots;
    };
    const Case cases[] = {
        {"panels", {panel("Knee"), panel("Hip")}, {"Backup created successfully", NoticeKind::success}, 1},
        {"no panels",
         {},
         {"Failed to create backup: There are no panels to back up", NoticeKind::failure},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh panel and an empty backup root, so notices and snapshots
        // count only this case.
        delete dialog;
        dialog = nullptr;
        notices.clear();
        QDir(backupRoot()).removeRecursively();
        openPanel({panel("Any")});
        // Panels are swapped after opening, so the backup uses the store's panels at click time.
        store->replacePanels(c.panels);
        find<QPushButton>("backupNowButton")->click();
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices[0], c.notice);
        EXPECT_EQ(entries(snapshotsFolder()).size(), c.snapshots);
    }
}

TEST_F(SettingsDialogTest, RestoreAsksForAFileThenForConfirmationAndAddsThePanels)
{
    // The backup lies outside the backup root, the folder where the file dialog starts.
    const QString file = support.supportFolder() + "/elsewhere/backup.pnx";
    writeBytes(file, PanelsFile::encode({panel("Shoulder")}));
    struct Case
    {
        const char* name;
        std::optional<QString> picked;
        bool yes;
        int confirmations;
        QStringList titles;
        QList<Notice> notices;
    };
    // A cancelled file picker asks nothing; a refused confirmation keeps only Knee; an accepted
    // one adds Shoulder after Knee with a success notice.
    const Case cases[] = {
        {"no file picked", std::nullopt, true, 0, {"Knee"}, {}},
        {"cancelled", file, false, 1, {"Knee"}, {}},
        {"restored",
         file,
         true,
         1,
         {"Knee", "Shoulder"},
         {{"Backup restored successfully", NoticeKind::success}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete dialog;
        dialog = nullptr;
        notices.clear();
        asked.clear();
        dialogs.requests.clear();
        openPanel({panel("Knee")});
        // nextPath is what the fake file dialog returns; nullopt stands for a cancelled pick.
        dialogs.nextPath = c.picked;
        answer = c.yes;
        find<QPushButton>("restoreBackupButton")->click();
        ASSERT_EQ(dialogs.requests.size(), 1);
        EXPECT_EQ(dialogs.requests[0].title, "Select Backup to Restore");
        EXPECT_EQ(dialogs.requests[0].folder, backupRoot());
        ASSERT_EQ(asked.size(), c.confirmations);
        if (!asked.isEmpty()) {
            EXPECT_EQ(asked[0].title, "Restore Backup");
            EXPECT_EQ(asked[0].goText, "Restore");
        }
        EXPECT_EQ(titles(store->state().panels), c.titles);
        EXPECT_EQ(notices, c.notices);
    }
    // A file without panels is the red bar with the store's text.
    const QString empty = support.supportFolder() + "/elsewhere/empty.json";
    writeBytes(empty, "[]");
    notices.clear();
    // restoreBackup takes the path directly, with no file dialog and no confirmation.
    dialog->restoreBackup(empty);
    EXPECT_EQ(notices, QList<Notice>({{"Failed to restore backup: This file contains no panels",
                                       NoticeKind::failure}}));
}

TEST_F(SettingsDialogTest, TheBackupFolderShowsItsPathTheFallbackAndCanBeChanged)
{
    openPanel();
    const auto pathShown = [this] {
        return find<QLabel>("backupsFolderPath")->text();
    };
    // By default the label shows the backup root, and neither Use Default nor the fallback notice
    // shows.
    EXPECT_EQ(pathShown(), backupRoot());
    EXPECT_FALSE(shown("useDefaultBackupsFolderButton"));
    EXPECT_FALSE(shown("backupsFolderFallbackNotice"));

    const QString chosen = support.supportFolder() + "/Chosen";
    QDir().mkpath(chosen);
    dialogs.nextFolder = chosen;
    find<QPushButton>("changeBackupsFolderButton")->click();
    // The request is a folder picker titled Backups Folder that starts at the current root; the
    // choice is stored and shown at once, and Use Default appears.
    ASSERT_TRUE(dialogs.requests.last().forFolder);
    EXPECT_EQ(dialogs.requests.last().title, "Backups Folder");
    EXPECT_EQ(dialogs.requests.last().folder, backupRoot());
    EXPECT_EQ(storedValue(PreferenceKeys::customBackupFolder), chosen.toStdString());
    EXPECT_EQ(pathShown(), chosen);
    EXPECT_TRUE(shown("useDefaultBackupsFolderButton"));
    find<QPushButton>("openBackupsFolderButton")->click();
    EXPECT_EQ(opener.folders.last(), chosen);

    // A folder that cannot be used: its path stays, the notice shows, Open goes to the default.
    // A file stands where the folder would have to be made.
    writeBytes(support.supportFolder() + "/NotAFolder", "x");
    // Nothing can create Backups under a file, so the path is kept and shown while the default is
    // used.
    const QString missing = support.supportFolder() + "/NotAFolder/Backups";
    dialogs.nextFolder = missing;
    find<QPushButton>("changeBackupsFolderButton")->click();
    EXPECT_EQ(pathShown(), missing);
    EXPECT_TRUE(shown("backupsFolderFallbackNotice"));
    find<QPushButton>("openBackupsFolderButton")->click();
    EXPECT_EQ(opener.folders.last(), backupRoot());

    // A cancelled picker changes nothing; Use Default clears the choice.
    dialogs.nextFolder = std::nullopt;
    // nullopt acts as a cancel and keeps the unusable path.
    find<QPushButton>("changeBackupsFolderButton")->click();
    EXPECT_EQ(pathShown(), missing);
    find<QPushButton>("useDefaultBackupsFolderButton")->click();
    // Use Default removes the key, which then reads as a default Json.
    EXPECT_EQ(storedValue(PreferenceKeys::customBackupFolder), json::Json());
    EXPECT_EQ(pathShown(), backupRoot());
    EXPECT_FALSE(shown("useDefaultBackupsFolderButton"));
    EXPECT_FALSE(shown("backupsFolderFallbackNotice"));

    // A relative path, which only a hand-edited preference file holds, is never used: the notice
    // shows and Open goes to the default.
    dialogs.nextFolder = QStringLiteral("relative/Backups");
    find<QPushButton>("changeBackupsFolderButton")->click();
    EXPECT_EQ(pathShown(), "relative/Backups");
    EXPECT_TRUE(shown("backupsFolderFallbackNotice"));
    find<QPushButton>("openBackupsFolderButton")->click();
    EXPECT_EQ(opener.folders.last(), backupRoot());

    // A folder whose name looks like markup is shown as the text it is.
    const QString marked = support.supportFolder() + "/<font color=red size=7>URGENT";
    QDir().mkpath(marked);
    dialogs.nextFolder = marked;
    find<QPushButton>("changeBackupsFolderButton")->click();
    EXPECT_EQ(pathShown(), marked);
    // Plain text format keeps the label from reading the folder name as rich text.
    EXPECT_EQ(find<QLabel>("backupsFolderPath")->textFormat(), Qt::PlainText);
}

TEST_F(SettingsDialogTest, AboutTabShowsTheVersionAndOpensThePages)
{
    openPanel();
    // Built from the fixture's version.
    EXPECT_EQ(find<QLabel>("versionLabel")->text(), "Version 1.4.3");
    struct Case
    {
        const char* button;
        QString page;
    };
    for (const Case& c :
         {Case{"websiteButton", site::rootPage()}, Case{"supportButton", site::supportPage()},
          Case{"privacyButton", site::privacyPage()}, Case{"browsePanelsButton", site::panelLibraryPage()}}) {
        find<QPushButton>(c.button)->click();
        EXPECT_EQ(opener.urls.last(), QUrl(c.page)) << c.button;
    }
    find<QPushButton>("openTemplatesButton")->click();
    // Templates opens a folder rather than a page, the only folder opened so far.
    EXPECT_EQ(opener.folders.size(), 1);

    QCoreApplication::setApplicationVersion(QString());
    // A setting change after the version is cleared makes the panel refresh; an empty version
    // shows as an ellipsis.
    manager->setVibrantColours(true);
    settle();
    EXPECT_EQ(find<QLabel>("versionLabel")->text(), "Version …");
}

// The chosen side's fill moves from one button to the other over 150 ms instead of jumping.
TEST_F(SettingsDialogTest, TheLayoutChoiceFillMovesOverTime)
{
    openPanel();
    // Which side is chosen depends on the stored default, so from and to are picked at run time.
    const bool leftChosen = manager->state().inspectorSide == InspectorSide::left;
    QPushButton* from = find<QPushButton>(leftChosen ? "panelOpensLeftButton" : "panelOpensRightButton");
    QPushButton* to = find<QPushButton>(leftChosen ? "panelOpensRightButton" : "panelOpensLeftButton");
    ASSERT_TRUE(from && to);
    const auto fillOf = [](QPushButton* button) {
        // Samples 8 pixels in from the left at mid height, inside the fill.
        return button->grab().toImage().pixelColor(8, button->height() / 2);
    };
    const QColor chosen = fillOf(from);
    const QColor plain = fillOf(to);
    ASSERT_NE(chosen, plain);

    test::ManualAnimationDriver animations;
    to->click();
    animations.advanceBy(0);
    // Halfway through the 150 ms both fills are between the two colours.
    animations.advanceBy(75);
    EXPECT_NE(fillOf(to), plain);
    EXPECT_NE(fillOf(to), chosen);
    EXPECT_NE(fillOf(from), chosen);
    animations.advanceBy(75);
    // At 150 ms the fills have swapped.
    EXPECT_EQ(fillOf(to), chosen);
    EXPECT_EQ(fillOf(from), plain);
}

// The icon comes from the program's own resources, so it shows whatever the desktop has installed.
TEST_F(SettingsDialogTest, AboutTabShowsTheApplicationIconWithRoundedCorners)
{
    openPanel();
    const auto* label = find<QLabel>("appIcon");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->size(), QSize(80, 80));
    const QImage image = label->pixmap().toImage();
    // The pixmap is in device pixels, so sample points are scaled by the ratio to stay at the same
    // logical spot.
    const qreal ratio = label->pixmap().devicePixelRatio();
    ASSERT_EQ(image.size(), QSize(80, 80) * ratio);
    // Radius 16: the very corner is clear, a point inside the rounding and the middle are drawn.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
    // (8, 8) is √128 ≈ 11.3 from the rounding's centre at (16, 16), inside radius 16, so it is
    // opaque; (0, 0) is about 22.6 away and clear.
    EXPECT_EQ(qAlpha(image.pixel(static_cast<int>(8 * ratio), static_cast<int>(8 * ratio))), 255);
    EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
}

TEST_F(SettingsDialogTest, HelpNamesTheModeToTurnOffAndOpensSupport)
{
    openPanel();
    // The help dialog is a child of the settings dialog named helpDialog.
    find<QPushButton>("helpButton")->click();
    HelpDialog* help = dialog->findChild<HelpDialog*>("helpDialog");
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowTitle(), "Quillbeam Help");
    struct Case
    {
        const char* name;
        bool simple;
        bool unlocked;
        QString contains;
        QString lacks;
    };
    // The unlock made by the third case is never undone, so the cases without it run first.
    const Case cases[] = {
        {"full", false, false, "Editing your panels:", "To show all features"},
        {"simple", true, false, "turn off Simple Mode in Settings.", "Editing your panels:"},
        // The other name, once unlocked, stays: these come last.
        {"full though unlocked", false, true, "Editing your panels:", "Tavorin"},
        {"simple unlocked", true, true, "turn off Tavorin Mode in Settings.", "Editing your panels:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.unlocked && !manager->state().tavorinModeUnlocked) {
            // Five toggles with no time passing unlock the other name, as the switch clicks do in
            // the unlock test.
            for (int i = 0; i < 5; ++i) {
                manager->setSimpleMode(!manager->state().simpleMode);
            }
        }
        manager->setSimpleMode(c.simple);
        settle();
        help = dialog->findChild<HelpDialog*>("helpDialog");
        ASSERT_TRUE(help);
        EXPECT_TRUE(help->text().contains(c.contains)) << help->text().toStdString();
        EXPECT_FALSE(help->text().contains(c.lacks));
        // Every variant ends with the support page address.
        EXPECT_TRUE(help->text().endsWith(site::supportPage()));
    }
    help->findChild<QPushButton*>("helpSupportButton")->click();
    EXPECT_EQ(opener.urls.last(), QUrl(site::supportPage()));
    // The support button opens the page and leaves help open; Close removes the dialog, which is
    // gone after the settle.
    EXPECT_TRUE(help->isVisible());
    help->findChild<QPushButton*>("helpCloseButton")->click();
    settle();
    EXPECT_FALSE(dialog->findChild<HelpDialog*>("helpDialog"));
}

// In every language the Layout buttons show their text from its start: whole where it fits, else
// ending in an ellipsis with the whole text as the tooltip.
TEST_F(SettingsDialogTest, LayoutButtonsShowTheirTextFromItsStartInEveryLanguage)
{
    // Each language opens a fresh panel under that locale and deletes it at the end, so find sees
    // only that language's buttons.
    for (const char* code : {"en", "de"}) {
        SCOPED_TRACE(code);
        LocalizationScope::instance().setLocale(AppLocale{code, {}, {}});
        openPanel();
        settle();
        for (const char* name : {"panelOpensLeftButton", "panelOpensRightButton"}) {
            SCOPED_TRACE(name);
            auto* button = find<QPushButton>(QLatin1String(name));
            ASSERT_TRUE(button);
            // The tooltip is empty when the text is whole; when the text is cut, the tooltip holds
            // the whole text.
            const QString full = button->toolTip().isEmpty() ? button->text() : button->toolTip();
            EXPECT_TRUE(full.startsWith(QLatin1String("Panel"))) << full.toStdString();
            if (button->toolTip().isEmpty()) {
                // Whole text must fit within the button's width.
                EXPECT_LE(button->sizeHint().width(), button->width()) << full.toStdString();
            } else {
                EXPECT_TRUE(button->text().endsWith(QChar(0x2026))) << button->text().toStdString();
                // The shown text without its ellipsis must be a prefix of the whole, so the cut
                // keeps the start.
                EXPECT_TRUE(full.startsWith(button->text().chopped(1))) << button->text().toStdString();
            }
        }
        delete dialog;
        dialog = nullptr;
    }
}
