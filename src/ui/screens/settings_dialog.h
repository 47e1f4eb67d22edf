#pragma once

#include "ui/screens/panel_file_collaborators.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace qb {

class BackupManager;
class FileDialogs;
class PanelsStore;
class SettingsManager;
struct SettingsState;

// The settings side panel: General, Backup and About tabs. Every control writes its setting at
// once through the settings store and shows the stored value; there is nothing to apply.
class SettingsDialog : public QWidget
{
    Q_OBJECT
public:
    enum class Tab
    {
        general,
        backup,
        about,
    };

    // How long the message after unlocking the alternative mode name stays.
    static constexpr int kUnlockMessageMs = 4000;

    // The hover magnification as a whole percentage; the tab size rounded; the image width rounded
    // with "px"; the automatic typing delay, fraction dropped, with "ms".
    static QString percentDropped(double fraction);
    static QString percentRounded(double fraction);
    static QString pixels(double width);
    static QString milliseconds(double ms);

    // The twelve font families offered, and the entry shown for a stored family.
    static const QStringList& fontFamilies();
    static int fontFamilyIndex(const QString& stored);
    // The languages offered: their codes in list order, none first for the system's default; and
    // the entry shown for a stored code.
    static const QList<std::optional<QString>>& languageCodes();
    static int languageIndex(const std::optional<QString>& stored);

    struct AspectChoice
    {
        QString text;
        double ratio;
    };
    static const QList<AspectChoice>& aspectChoices();
    // The chip shown as chosen for a stored ratio, -1 for none.
    static int aspectChoiceIndex(double stored);

    using Collaborators = PanelFileCollaborators;

    explicit SettingsDialog(Collaborators collaborators, QWidget* parent = nullptr);
    ~SettingsDialog() override;

    // Places the content of the About tab's Updates section; the panel takes ownership. The
    // section stays hidden until it has content.
    void setUpdateSection(QWidget* section);
    QWidget* updateSection() const { return m_updateSection; }

    Tab currentTab() const;
    void setCurrentTab(Tab tab);
    bool isUnlockMessageShown() const { return m_unlockMessageShown; }

    void createBackup();
    void showRestoreDialog();
    void restoreBackup(const QString& path);

private:
    void rebuild();
    void refresh();
    QWidget* buildGeneralTab();
    QWidget* buildBackupTab();
    QWidget* buildAboutTab();
    QWidget* scrolling(QWidget* content, const char* name);
    void refreshFallbackNotice();
    void onUnlockChanged(bool unlocked);

    PanelsStore& m_panels;
    SettingsManager& m_settings;
    const BackupManager& m_backups;
    PanelFilePrompts m_prompts;

    QList<QToolButton*> m_tabs;
    QStackedWidget* m_pages = nullptr;
    QPointer<QWidget> m_updateSection;
    bool m_unlockMessageShown = false;
    quint64 m_unlockGeneration = 0;
    bool m_builtSimple = false;

    // The controls that show stored values; rebuilt with their tab.
    struct Controls;
    std::unique_ptr<Controls> m_controls;
};

} // namespace qb
