#pragma once

#include "models/button_action_type.h"
#include "models/panel_button.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace qb {

class Fade;
class FileDialogs;
class ImageCache;
class IsolatedButtonTextField;
class PanelsStore;

// What the editor shows of one working button.
struct ButtonTextRecord
{
    QString id;
    std::optional<QString> imagePath;
    QString label;
    std::optional<QString> output;

    bool operator==(const ButtonTextRecord& other) const = default;
};

// The editor of one button's label (text or picture) and output (text, an image to paste, a file
// or a link to open). Every write is one undo step, but the link field's, which writes on every
// keystroke without one.
class ButtonTextFields : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kLabelSwitchFillTime{120};

    ButtonTextFields(PanelsStore& panels, FileDialogs& dialogs, ImageCache& images,
                     QWidget* parent = nullptr);

    // The button edited (none with nothing selected); with enabled off every control is disabled.
    void setButton(const std::optional<QString>& buttonId, bool enabled);
    // The kind whose editor shows: the one chosen last, else the one the output holds.
    ButtonActionType::Value shownKind() const;
    void changeActionType(ButtonActionType::Value kind);
    // Inserts a picked variable at the output field's cursor (at its end when it never had one).
    void insertVariable(const QString& text);

private:
    std::optional<ButtonTextRecord> record() const;
    // Records an undo step and replaces the button with the change; nothing without the button.
    void write(const std::function<PanelButton(const PanelButton&)>& change, bool undoStep = true);
    void syncControllers();
    void rebuildFields();
    void refresh();
    void setLabelIsImage(bool image);
    void chooseLabelImage();
    void chooseInjectImage();
    void chooseFile();

    PanelsStore& m_panels;
    FileDialogs& m_dialogs;
    ImageCache& m_images;
    std::optional<QString> m_buttonId;
    bool m_enabled = false;
    bool m_labelIsImage = false;
    std::optional<ButtonActionType::Value> m_chosenActionType;
    bool m_filling = false;

    QPushButton* m_textHalf;
    QPushButton* m_imageHalf;
    Fade* m_textFill;
    Fade* m_imageFill;
    bool m_labelSwitchShown = false;
    QWidget* m_labelFieldSlot;
    QPointer<IsolatedButtonTextField> m_labelField;
    QWidget* m_labelImageBox;
    QLabel* m_labelThumbnail;
    QPushButton* m_labelRemove;
    QPushButton* m_labelChoose;
    QList<QPushButton*> m_kinds;
    QStackedWidget* m_editors;
    QWidget* m_outputFieldSlot;
    QPointer<IsolatedButtonTextField> m_outputField;
    QPushButton* m_insertVariable;
    QLabel* m_injectThumbnail;
    QPushButton* m_injectClear;
    QPushButton* m_injectChoose;
    QWidget* m_fileChip;
    QLabel* m_fileIcon;
    QLabel* m_fileName;
    QPushButton* m_fileClose;
    QPushButton* m_fileChoose;
    QLineEdit* m_urlField;
};

// The icon of a chosen file, by its extension.
enum class FileKind
{
    pdf,
    picture,
    document,
    table,
    plain,
};
FileKind fileKindFor(const QString& path);
// The file name of a path: what follows the last separator.
QString fileNameOf(const QString& path);

} // namespace qb
