#pragma once

#include "bench_support.h"
#include "platform/fake/recording_injection_backend.h"
#include "platform/fake/recording_window_backend.h"
#include "platform/window_mode_manager.h"
#include "services/backup_manager.h"
#include "services/image_cache.h"
#include "services/output_service.h"
#include "services/panel_image_service.h"
#include "services/storage_service.h"
#include "stores/interactive_findings_store.h"
#include "stores/panels_store.h"
#include "stores/quick_actions_store.h"
#include "stores/settings_manager.h"
#include "ui/screens/main_screen.h"
#include "ui/theme/app_theme.h"

#include <QApplication>

namespace qb::bench {

// The program's services as it starts them, with backends that record instead of typing or
// moving windows: its name, the theme and the support folder (XDG_DATA_HOME), made ready.
inline StorageService& startServices(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("Quillbeam"));
    RecordingInjectionBackend::install();
    RecordingWindowBackend::install();
    buildAppTheme().apply(app);
    StorageService& storage = StorageService::instance();
    storage.initialize();
    return storage;
}

// The program's stores over the storage service as it is, the panel file loaded, and its main
// screen shown at the window's first size, as the program starts them.
struct MainScreenSession
{
    explicit MainScreenSession(StorageService& storage)
        : panels(collaborators(storage, settings)), screen(loaded(panels, settings, findings))
    {
        screen.resize(389, 796);
        screen.show();
    }

    SettingsManager& settings = SettingsManager::instance();
    PanelsStore panels;
    InteractiveFindingsNotifier findings;
    MainScreen screen;

private:
    static PanelsStore::Collaborators collaborators(StorageService& storage, SettingsManager& settings)
    {
        PanelsStore::Collaborators c;
        c.storage = &storage;
        c.settings = [&settings] {
            return settings.state();
        };
        return c;
    }
    // The main screen is made once the panels are in, as at a start.
    static MainScreen::Collaborators loaded(PanelsStore& panels, SettingsManager& settings,
                                            InteractiveFindingsNotifier& findings)
    {
        await(panels.loading());
        // The program's own services beside the benchmark's stores, as the running window has them.
        return {.panels = panels,
                .settings = settings,
                .findings = findings,
                .quickActions = QuickActionsStore::instance(),
                .images = PanelImageService::instance(),
                .backups = BackupManager::instance(),
                .output = OutputService::instance(),
                .imageCache = ImageCache::instance(),
                .windowModes = WindowModeManager::instance()};
    }
};

} // namespace qb::bench
