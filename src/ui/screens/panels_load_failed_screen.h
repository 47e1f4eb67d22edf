#pragma once

#include "ui/dialogs/confirm_dialog.h"
#include "ui/widgets/notice_bar.h"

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
    struct Collaborators
    {
        PanelsStore* panels = nullptr;
        SettingsManager* settings = nullptr;
        // The process-wide manager unless replaced.
        const BackupManager* backups = nullptr;
        // The platform's file dialogs unless replaced.
        FileDialogs* dialogs = nullptr;
        // The modal confirmation unless replaced.
        Confirm confirm;
        // Where the result bars go.
        std::function<void(const Notice&)> showNotice;
    };

    explicit PanelsLoadFailedScreen(Collaborators collaborators, QWidget* parent = nullptr);
    ~PanelsLoadFailedScreen() override;

    bool isBusy() const { return m_busy; }

    void restoreFromBackup();
    void retry();
    void startFresh();

private:
    void refresh();
    void setBusy(bool busy);
    void notify(const Notice& notice);

    PanelsStore& m_panels;
    SettingsManager& m_settings;
    const BackupManager& m_backups;
    std::unique_ptr<FileDialogs> m_ownDialogs;
    FileDialogs* m_dialogs;
    Confirm m_confirm;
    std::function<void(const Notice&)> m_showNotice;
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
