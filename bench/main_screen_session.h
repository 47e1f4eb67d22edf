#pragma once

#include "bench_support.h"
#include "services/storage_service.h"
#include "stores/interactive_findings_store.h"
#include "stores/panels_store.h"
#include "stores/settings_manager.h"
#include "ui/screens/main_screen.h"

namespace qb::bench {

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
        MainScreen::Collaborators c;
        c.panels = &panels;
        c.settings = &settings;
        c.findings = &findings;
        return c;
    }
};

} // namespace qb::bench
