#pragma once

#include "models/button_template.h"
#include "platform/window_backend.h"
#include "ui/screens/side_panel_host.h"
#include "ui/widgets/notice_bar.h"
#include "updates/update_service.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QShortcut;
class QStackedLayout;
class QToolButton;

namespace qb {

class BackupManager;
class FileDialogs;
class CanvasMenu;
class ImageCache;
class OutputService;
class PanelImageService;
class WindowModeManager;
class NoticeBar;
class PanelNavigationBar;
class PanelsStore;
class SettingsManager;
class DropArea;
class InteractiveFindingsNotifier;
class InteractivePanelView;
class BarIcon;
class QuickActionsBar;
class QuickActionsStore;

// Whether a dropped file is taken for a panel file: the endings in lower case only.
bool isPanelFileName(const QString& path);
// The file name shown in the import bars: what follows the last path separator.
QString droppedFileName(const QString& path);

// The system's one screen: a spinner while the panels load, the recovery screen's place after a
// failed load, else the 376-pixel column of tabs, canvas and footer with a side panel beside it.
class MainScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 376;

    // The program's stores and services, handed down from the root window to each view it builds.
    struct Collaborators
    {
        PanelsStore& panels;
        SettingsManager& settings;
        // The answers of interactive panels.
        InteractiveFindingsNotifier& findings;
        // The quick-action slots.
        QuickActionsStore& quickActions;
        // Where the inspector copies chosen images to.
        PanelImageService& images;
        // The settings panel's and the recovery screen's backup folder.
        const BackupManager& backups;
        // Runs every output job: the buttons', the quick actions' and the summary's.
        OutputService& output;
        // The pictures the buttons, findings and editors show, decoded once.
        ImageCache& imageCache;
        // The window's view and edit modes, which the dialogs take the keyboard focus through.
        WindowModeManager& windowModes;
        // The window of another program that an interactive panel's summary is for; none gives no
        // window, and the summary is not inserted.
        std::function<NativeWindow()> reviewTarget = {};
        // Imports one panel file and gives how many panels it added; the store's unless replaced.
        std::function<int(const QString&)> importPanel = {};
        // Adds a new panel; nothing until the store offers it.
        std::function<void()> newPanel = {};
        // The inspector's image and file pickers; the platform's dialogs unless replaced.
        FileDialogs* dialogs = nullptr;
        // What each new update section of the settings panel talks to; none shows the panel
        // without one.
        std::function<UpdateService::Collaborators()> updates = {};
    };

    explicit MainScreen(Collaborators collaborators, QWidget* parent = nullptr);

    void toggleEditMode(bool on);
    void onInspectorTapped();
    void onPanelBuilderTapped();
    void onSettingsTapped();
    void handleTemplateInsert(const ButtonTemplate& buttonTemplate);

    // Imports the files one after another with a bar for each; gives the panels imported in all.
    int importDroppedFiles(const QStringList& paths);

    // Opens the panel, closes it when it is the open one, or swaps to it.
    QFuture<void> showRightPanel(RightPanel panel);
    QFuture<void> hideRightPanel();
    RightPanel openPanel() const { return m_host->openPanel(); }
    SidePanelHost* sidePanelHost() const { return m_host; }

    bool isDragOver() const { return m_dragOver; }
    // The window's width in physical pixels after the first frame, which side panels widen from;
    // 0 before.
    int sidePanelBaseWidth() const { return m_host->basePhysicalWidth(); }
    NoticeBar* noticeBar() const { return m_notices; }
    // Built on first use.
    InteractivePanelView* interactivePanelView();
    CanvasMenu* canvasMenu() const { return m_canvasMenu; }
    QuickActionsBar* quickActionsBar() const { return m_quickActionsBar; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Leaves edit mode and closes the inspector or panel builder beside it.
    void closeEditingPanel();
    friend class DropArea;

    void afterFirstFrame();
    // Builds the inspector ahead of its opening, once the window has been idle for a moment.
    void prepareInspectorSoon(int delayMs);
    void ensureRecoveryScreen();
    void buildMainPage(QWidget* page);
    QWidget* buildFooter();
    QWidget* buildSidePanel(RightPanel panel, QWidget* parent);
    void refresh();
    void refreshFooter();
    void refreshDropArea();
    void setDragOver(bool over);
    void onSimpleModeChanged(bool simple);
    // The red bar for the panel store's latest failed save.
    void showSaveFailure();
    void showWriteFailure(const QString& reason);
    void showBackupFailure();
    // A red bar, held back until the first frame when it comes before it.
    void showFailureNotice(const Notice& notice);

    PanelsStore& m_panels;
    SettingsManager& m_settings;
    std::function<int(const QString&)> m_importPanel;
    std::function<void()> m_newPanel;
    FileDialogs* m_dialogs = nullptr;

    bool m_dragOver = false;
    bool m_shownOnce = false;
    bool m_firstFrameDone = false;
    QTimer* m_prepareTimer = nullptr;
    QList<Notice> m_noticesBeforeFirstFrame;

    QStackedLayout* m_pages = nullptr;
    QWidget* m_loadingPage = nullptr;
    QWidget* m_failedPage = nullptr;
    QWidget* m_recoveryScreen = nullptr;
    QWidget* m_mainPage = nullptr;
    SidePanelHost* m_host = nullptr;
    PanelNavigationBar* m_navigation = nullptr;
    QWidget* m_quickActionsSlot = nullptr;
    DropArea* m_dropArea = nullptr;
    QStackedLayout* m_dropContent = nullptr;
    QWidget* m_canvasScroll = nullptr;
    QLabel* m_noPanels = nullptr;
    QWidget* m_interactiveSlot = nullptr;
    InteractivePanelView* m_interactiveView = nullptr;
    InteractiveFindingsNotifier& m_findings;
    QuickActionsStore& m_quickActions;
    PanelImageService& m_images;
    const BackupManager& m_backups;
    OutputService& m_output;
    ImageCache& m_imageCache;
    WindowModeManager& m_windowModes;
    std::function<NativeWindow()> m_reviewTarget;
    QWidget* m_dropOverlay = nullptr;
    QLabel* m_dropOverlayText = nullptr;
    BarIcon* m_newPanelButton = nullptr;
    BarIcon* m_builderButton = nullptr;
    BarIcon* m_settingsButton = nullptr;
    BarIcon* m_inspectorButton = nullptr;
    QCheckBox* m_modeSwitch = nullptr;
    QLabel* m_simpleModeName = nullptr;
    QShortcut* m_builderShortcut = nullptr;
    NoticeBar* m_notices = nullptr;
    CanvasMenu* m_canvasMenu = nullptr;
    std::function<UpdateService::Collaborators()> m_updates;
    QuickActionsBar* m_quickActionsBar = nullptr;
};

} // namespace qb
