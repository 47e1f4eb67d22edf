#pragma once

#include "ui/dialogs/confirm_dialog.h"
#include "ui/widgets/notice_bar.h"

#include <functional>
#include <memory>

class QWidget;

namespace qb {

class BackupManager;
class FileDialogs;
class PanelsStore;
class SettingsManager;

// What a view that restores and backs up the panel file works with: the stores and the backup
// manager it is given, and the prompts, each the platform's own unless replaced.
struct PanelFileCollaborators
{
    PanelsStore& panels;
    SettingsManager& settings;
    const BackupManager& backups;
    FileDialogs* dialogs = nullptr;
    // The modal confirmation unless replaced.
    Confirm confirm = {};
    // Where the result bars go.
    std::function<void(const Notice&)> showNotice = {};
};

// How such a view asks the user: file dialogs and confirmations over its owner, and result bars,
// each the given one or the platform's own.
class PanelFilePrompts
{
public:
    PanelFilePrompts(PanelFileCollaborators collaborators, QWidget* owner);
    ~PanelFilePrompts();
    PanelFilePrompts(const PanelFilePrompts&) = delete;
    PanelFilePrompts& operator=(const PanelFilePrompts&) = delete;

    FileDialogs& dialogs() const { return *m_dialogs; }
    bool confirm(const ConfirmRequest& request) const { return m_confirm(request); }
    // Nothing happens when nobody shows the bars.
    void notify(const Notice& notice) const;

private:
    std::unique_ptr<FileDialogs> m_ownDialogs;
    FileDialogs* m_dialogs;
    Confirm m_confirm;
    std::function<void(const Notice&)> m_showNotice;
};

} // namespace qb
