#pragma once

#include "updates/update_service.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qb {

class Spinner;

// The Updates section: the switch for the update library's automatic checks, the button for a
// check of our own, and a status area for the current state of that check and of a download.
// Stands alone; the settings panel places it in its about tab.
class UpdateSection : public QWidget
{
    Q_OBJECT
public:
    // With the program's own feed, version, trust check and update library.
    explicit UpdateSection(UpdateService::Collaborators collaborators, QWidget* parent = nullptr);
    // A download under way goes on after the section is gone, and starts the installer when done.
    ~UpdateSection() override;

    UpdateService& service() { return *m_service; }

private:
    void build();
    void retext();
    void showState(const UpdateSectionState& state);
    QWidget* buildStatusWidget(const UpdateSectionState& state);
    QString errorText(const UpdateSectionState& state) const;

    UpdateService* m_service;
    QCheckBox* m_switch = nullptr;
    QLabel* m_switchTitle = nullptr;
    QLabel* m_switchSubtitle = nullptr;
    QPushButton* m_checkButton = nullptr;
    Spinner* m_spinner = nullptr;
    QVBoxLayout* m_statusLayout = nullptr;
    QWidget* m_status = nullptr;
};

} // namespace qb
