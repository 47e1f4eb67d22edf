/*
 * Tests the root window's startup helpers and wiring: the first window height from the screen
 * height, how a stored language code becomes a locale, the language following the setting, the
 * main screen built after the first show, and the native window handed to WindowHelper and
 * switched between view and edit mode. Tests that install the recording window backend start from
 * a fresh WindowModeManager. At the end they put the own window, the mode manager and the backend
 * factory back, since all three are process-wide.
 */
#include "main/quillbeam_app.h"

#include "l10n/localization_scope.h"
#include "platform/fake/recording_window_backend.h"
#include "platform/window_helper.h"
#include "platform/window_mode_manager.h"
#include "stores/panels_store.h"
#include "stores/settings_manager.h"

#include "support/async_wait.h"
#include "support/scoped_support_folder.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace qb;

// The cases fit ninety percent of the screen height, rounded, capped at 796: 800 gives 720, 883
// gives 794.7 and so 795, 884.4 gives 795.96 and so 796; zero gives zero and NaN the cap.
TEST(QuillbeamAppStartup, FirstShowHeight)
{
    struct Case
    {
        double screen;
        int height;
    };
    const Case cases[] = {{1080, 796}, {800, 720}, {884.4, 796}, {884.5, 796}, {883, 795}, {0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(firstShowHeight(c.screen), c.height) << c.screen;
    }
    EXPECT_EQ(firstShowHeight(std::nan("")), 796);
}

// Neither a missing nor an empty code gives a locale; "a_b_c" keeps only "a", while "zh_Hant"
// keeps both parts.
TEST(QuillbeamAppStartup, StoredLanguageCodeToLocale)
{
    EXPECT_FALSE(localeToLocale(std::nullopt));
    EXPECT_FALSE(localeToLocale(QString()));
    EXPECT_EQ(localeToLocale(QString("zh_Hant"))->name(), "zh_Hant");
    EXPECT_EQ(localeToLocale(QString("de"))->name(), "de");
    EXPECT_EQ(localeToLocale(QString("a_b_c"))->name(), "a");
}

TEST(QuillbeamAppStartup, RootViewFollowsTheLanguageAndForcesViewModeOnlyOutsideEditing)
{
    test::ScopedSupportFolder support;
    auto record = RecordingWindowBackend::install();
    WindowModeManager::reset();
    // Never shown, the root window has no native window of its own: one stands in for it.
    WindowHelper::setOwnWindow(0x1001);
    SettingsManager& settings = SettingsManager::instance();
    // The language is set before the root window exists, so construction already picks it up.
    settings.setLocaleCode(QString("ja"));

    QuillbeamApp app;
    EXPECT_EQ(app.windowTitle(), "Quillbeam");
    EXPECT_EQ(LocalizationScope::instance().current().localeName(), "ja");
    // Construction writes the window style exactly once.
    EXPECT_EQ(record->writtenStyles.size(), 1);

    // A language change keeps the home content, so an open side panel stays open; while editing
    // it must not take the focus away.
    const QWidget* home = app.findChild<QWidget*>("mainScreen");
    ASSERT_NE(home, nullptr);
    // With editing on and the record cleared, the language change below must write no style and
    // keep edit mode.
    WindowModeManager::instance().enableEditMode();
    record->clear();
    settings.setLocaleCode(QString("zh_Hant"));
    EXPECT_EQ(LocalizationScope::instance().current().localeName(), "zh_Hant");
    EXPECT_TRUE(WindowModeManager::instance().isEditMode());
    EXPECT_TRUE(record->writtenStyles.isEmpty());
    // The home widget is compared after events run, so a queued rebuild would also show as a new
    // pointer.
    QCoreApplication::processEvents();
    EXPECT_EQ(app.findChild<QWidget*>("mainScreen"), home);

    // Restores the setting, mode manager, own window and backend factory for later tests.
    settings.setLocaleCode(std::nullopt);
    WindowModeManager::reset();
    WindowHelper::setOwnWindow(0);
    setWindowBackendFactory({});
}

TEST(QuillbeamAppStartup, AtStartTheMainScreenIsBuiltOnceTheWindowIsShown)
{
    test::ScopedSupportFolder support;
    auto record = RecordingWindowBackend::install();
    WindowModeManager::reset();
    {
        // afterFirstShow defers the main screen; firstShow shows the window and leaves the build
        // to the next event-loop turn.
        QuillbeamApp app(QuillbeamApp::HomeBuild::afterFirstShow);
        EXPECT_EQ(app.findChild<QWidget*>("mainScreen"), nullptr);
        app.firstShow();
        EXPECT_TRUE(app.isVisible());
        EXPECT_EQ(app.findChild<QWidget*>("mainScreen"), nullptr) << "built in the next turn";

        // Waits across turns until the main screen exists and is visible.
        ASSERT_TRUE(test::waitUntil([&app] {
            const QWidget* home = app.findChild<QWidget*>("mainScreen");
            return home && home->isVisible();
        }));
        const QWidget* home = app.findChild<QWidget*>("mainScreen");
        EXPECT_EQ(home->geometry(), app.rect()) << "the main screen fills the window";
        EXPECT_FALSE(WindowModeManager::instance().isEditMode());
        // Once, however many turns pass.
        QCoreApplication::processEvents();
        EXPECT_EQ(app.findChildren<QWidget*>("mainScreen").size(), 1);
    }
    // The app is destroyed inside the block before the globals are reset.
    WindowModeManager::reset();
    WindowHelper::setOwnWindow(0);
    setWindowBackendFactory({});
}

TEST(QuillbeamAppStartup, RootWindowHandsOverItsNativeWindowAndSwitchesItWithEditing)
{
    test::ScopedSupportFolder support;
    auto record = RecordingWindowBackend::install();
    WindowModeManager::reset();
    WindowHelper::setOwnWindow(0);
    {
        QuillbeamApp app;
        // Before winId no native window exists, so none is handed over and no style is written.
        EXPECT_EQ(WindowHelper::ownWindow(), NativeWindow{0});
        EXPECT_TRUE(record->writtenStyles.isEmpty()) << "no window to write to yet";

        // winId creates the native window, whose handle is handed to WindowHelper at once.
        const auto own = static_cast<NativeWindow>(app.winId());
        ASSERT_NE(own, NativeWindow{0});
        EXPECT_EQ(WindowHelper::ownWindow(), own);
        WindowModeManager::instance().enableViewMode(true);
        EXPECT_EQ(record->lastWindow, own);

        // The panel store only says that editing began or ended; the root window switches modes.
        EditingSignals* editing = PanelsStore::instance().editingSignals();
        record->clear();
        Q_EMIT editing->editingBegan();
        EXPECT_TRUE(WindowModeManager::instance().isEditMode());
        Q_EMIT editing->editingEnded();
        EXPECT_FALSE(WindowModeManager::instance().isEditMode());
        EXPECT_EQ(record->writtenStyles.size(), 2);
        EXPECT_EQ(record->lastWindow, own);
    }
    // Destroying the app hands the window back, leaving 0.
    EXPECT_EQ(WindowHelper::ownWindow(), NativeWindow{0});
    WindowModeManager::reset();
    setWindowBackendFactory({});
}
