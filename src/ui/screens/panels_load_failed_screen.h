#pragma once

#include "ui/screens/panel_file_collaborators.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace qb {

class BackupManager;
class FileDialogs;
class PanelsStore;
class SettingsManager;
class PathBox;
class Spinner;

// Shown in place of everything else when the panel file exists but cannot be read: what happened,
// where the unreadable file was copied, and three ways on (restore a backup file, try again, start
// fresh). Whichever succeeds clears the failure in the store and the main screen takes over.
class PanelsLoadFailedScreen : public QWidget
{
    Q_OBJECT
public:
    using Collaborators = PanelFileCollaborators;

    explicit PanelsLoadFailedScreen(Collaborators collaborators, QWidget* parent = nullptr);
    ~PanelsLoadFailedScreen() override;

    bool isBusy() const { return m_busy; }

    void restoreFromBackup();
    void retry();
    void startFresh();

private:
    void refresh();
    void setBusy(bool busy);

    PanelsStore& m_panels;
    SettingsManager& m_settings;
    const BackupManager& m_backups;
    PanelFilePrompts m_prompts;
    bool m_busy = false;

    QLabel* m_title = nullptr;
    QLabel* m_body = nullptr;
    PathBox* m_path = nullptr;
    QWidget* m_actions = nullptr;
    Spinner* m_spinner = nullptr;
    QPushButton* m_restore = nullptr;
    QPushButton* m_tryAgain = nullptr;
    QPushButton* m_startFresh = nullptr;
};

} // namespace qb
