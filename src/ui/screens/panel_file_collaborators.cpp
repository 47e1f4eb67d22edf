#include "ui/screens/panel_file_collaborators.h"

#include "ui/dialogs/file_dialogs.h"

namespace qb {

PanelFilePrompts::PanelFilePrompts(PanelFileCollaborators collaborators, QWidget* owner)
    : m_dialogs(collaborators.dialogs), m_confirm(std::move(collaborators.confirm)),
      m_showNotice(std::move(collaborators.showNotice))
{
    if (!m_dialogs) {
        m_ownDialogs = std::make_unique<QtFileDialogs>(owner);
        m_dialogs = m_ownDialogs.get();
    }
    if (!m_confirm) {
        m_confirm = [owner](const ConfirmRequest& request) {
            return askToConfirm(owner, request);
        };
    }
}

PanelFilePrompts::~PanelFilePrompts() = default;

void PanelFilePrompts::notify(const Notice& notice) const
{
    if (m_showNotice) {
        m_showNotice(notice);
    }
}

} // namespace qb
