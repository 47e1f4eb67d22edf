#pragma once

#include "ui/widgets/notice_bar.h"

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qb {

class ButtonPropertyControls;
class ButtonTextFields;
class ColorPickerDialog;
class ElidedLabel;
class FileDialogs;
class ImageCache;
class InteractiveFindingsNotifier;
class InteractivePanelSections;
class MacSection;
class PanelImageService;
class PanelsStore;
class SettingsManager;
struct PanelsState;

// The part of the panel state the inspector draws; it redraws only when this changes.
struct InspectorUIState
{
    int panelCount = 0;
    std::optional<QString> selectedPanelId;
    std::optional<QString> title;
    QColor accentColor;
    int selectedIndex = -1;
    QStringList selection;
    int buttonCount = 0;
    bool canUndo = false;
    bool canRedo = false;
    int clipboardCount = 0;
    std::optional<QString> lastEditedButtonID;
    std::optional<QString> lastEditedLabel;
    std::optional<QString> singleSelectedId;
    std::optional<double> singleSelectedWidth;
    std::optional<double> singleSelectedHeight;
    bool isInteractive = false;

    static InspectorUIState from(const PanelsState& state);
    // The selection compares as a set.
    bool operator==(const InspectorUIState& other) const;
};

// The side panel of edit mode: the selected panel's title, accent, order and file actions, the
// tools for its buttons, their sizes and their properties. It keeps no panel data of its own:
// every change goes through the stores.
class InspectorWindow : public QWidget
{
    Q_OBJECT
public:
    struct Collaborators
    {
        PanelsStore& panels;
        SettingsManager& settings;
        // The answers of interactive panels and the folder of their images.
        InteractiveFindingsNotifier& findings;
        PanelImageService& images;
        // The thumbnails of a button's pictures.
        ImageCache& imageCache;
        // Where the image and file pickers come from; the platform's dialogs unless replaced.
        FileDialogs* dialogs = nullptr;
        // The window's bars; nothing shows without it.
        std::function<void(const Notice&)> showNotice = {};
    };

    explicit InspectorWindow(Collaborators collaborators, QWidget* parent = nullptr);
    ~InspectorWindow() override;

    ButtonTextFields* textFields() const { return m_textFields; }
    ButtonPropertyControls* propertyControls() const { return m_propertyControls; }
    InteractivePanelSections* interactiveSections() const { return m_interactiveSections; }

private:
    QWidget* buildPanelSection();
    QWidget* buildButtonsSection();
    QWidget* buildResizeSection();
    QWidget* buildPropertiesSection();
    void refresh();
    void refreshCustomSizes();
    void notify(const Notice& notice);
    void confirmDelete();
    void pickAccent();

    PanelsStore& m_panels;
    SettingsManager& m_settings;
    ImageCache& m_imageCache;
    FileDialogs* m_dialogs;
    std::unique_ptr<FileDialogs> m_ownDialogs;
    std::function<void(const Notice&)> m_showNotice;
    InspectorUIState m_ui;
    std::optional<QString> m_titlePanelId;

    QLineEdit* m_title = nullptr;
    QToolButton* m_accent = nullptr;
    QLabel* m_position = nullptr;
    QPushButton* m_moveLeft = nullptr;
    QPushButton* m_moveRight = nullptr;
    QPushButton* m_deletePanel = nullptr;
    QLabel* m_buttonCount = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_deselect = nullptr;
    QPushButton* m_deleteButtons = nullptr;
    QPushButton* m_cut = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_paste = nullptr;
    QPushButton* m_duplicate = nullptr;
    QPushButton* m_undo = nullptr;
    QPushButton* m_redo = nullptr;
    QLabel* m_clipboard = nullptr;
    QList<QPushButton*> m_presetTiles;
    QList<QPushButton*> m_customTiles;
    QWidget* m_saveRow = nullptr;
    QLabel* m_saveLabel = nullptr;
    ElidedLabel* m_badge = nullptr;
    QList<QPushButton*> m_matchButtons;
    QLabel* m_matchHint = nullptr;
    QWidget* m_buttonsSection = nullptr;
    QWidget* m_resizeSection = nullptr;
    QWidget* m_propertiesSection = nullptr;
    ButtonTextFields* m_textFields = nullptr;
    QWidget* m_banner = nullptr;
    QLabel* m_bannerText = nullptr;
    ButtonPropertyControls* m_propertyControls = nullptr;
    QPointer<ColorPickerDialog> m_accentDialog;
    InteractivePanelSections* m_interactiveSections = nullptr;
};

} // namespace qb
