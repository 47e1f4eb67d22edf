#include "main/quillbeam_app.h"

#include "l10n/generated/localization_scope.h"
#include "platform/fake/recording_window_backend.h"
#include "stores/settings_manager.h"
#include "utils/window_mode_manager.h"

#include "support/async_wait.h"
#include "support/scoped_support_folder.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace qb;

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
    SettingsManager& settings = SettingsManager::instance();
    settings.setLocaleCode(QString("ja"));

    QuillbeamApp app;
    EXPECT_EQ(app.windowTitle(), "Quillbeam");
    EXPECT_EQ(LocalizationScope::instance().current().localeName(), "ja");
    EXPECT_EQ(record->writtenStyles.size(), 1);

    // A language change keeps the home content, so an open side panel stays open; while editing
    // it must not take the focus away.
    const QWidget* home = app.findChild<QWidget*>("mainScreen");
    ASSERT_NE(home, nullptr);
    WindowModeManager::instance().enableEditMode();
    record->clear();
    settings.setLocaleCode(QString("zh_Hant"));
    EXPECT_EQ(LocalizationScope::instance().current().localeName(), "zh_Hant");
    EXPECT_TRUE(WindowModeManager::instance().isEditMode());
    EXPECT_TRUE(record->writtenStyles.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(app.findChild<QWidget*>("mainScreen"), home);

    settings.setLocaleCode(std::nullopt);
    WindowModeManager::reset();
    setWindowBackendFactory({});
}
