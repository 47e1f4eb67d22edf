#pragma once

#include <QDialog>
#include <QFuture>
#include <QString>

#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace qb {

class FileDialogs;
class ImageCache;
class WindowModeManager;
class PanelsStore;

// Edits one button's label and output in a small dialog, in view mode as well as in edit mode,
// without the inspector. The output is text, an image to paste, a file or a link to open.
class EditButtonDialog : public QDialog
{
    Q_OBJECT
public:
    enum class OutputType
    {
        text,
        image,
        file,
        link
    };

    struct Collaborators
    {
        PanelsStore& panels;
        // The thumbnail of the chosen picture.
        ImageCache& images;
        // The dialog takes the keyboard focus through them.
        WindowModeManager& windowModes;
        // The platform's file dialogs unless replaced.
        FileDialogs* files = nullptr;
    };

    // Opens the dialog for the button over the context's window, with the window able to take the
    // keyboard focus, and finishes once it has closed.
    static QFuture<void> show(QWidget* context, const QString& buttonId, Collaborators collaborators);
    using QDialog::show;

    EditButtonDialog(const QString& buttonId, Collaborators collaborators, QWidget* parent = nullptr);
    ~EditButtonDialog() override;

    const QString& buttonId() const { return m_buttonId; }
    OutputType outputType() const { return m_outputType; }

private:
    QWidget* buildTextPage();
    QWidget* buildImagePage();
    QWidget* buildFilePage();
    QWidget* buildLinkPage();
    void setOutputType(OutputType type);
    void chooseImage();
    void chooseFile();
    void refresh();
    bool canSave() const;
    void save();
    // The label picture once the output is no longer the image: dropped when it was that image.
    std::optional<QString> imagePathAfterLeavingImage() const;

    QString m_buttonId;
    PanelsStore& m_panels;
    ImageCache& m_images;
    std::unique_ptr<FileDialogs> m_ownFiles;
    FileDialogs* m_files = nullptr;

    OutputType m_outputType = OutputType::text;
    std::optional<QString> m_imagePath;
    std::optional<QString> m_filePath;
    std::optional<QString> m_initialInjectedImagePath;
    std::optional<QString> m_initialImagePath;

    QLineEdit* m_labelField = nullptr;
    QPlainTextEdit* m_textField = nullptr;
    // The text output the dialog opened with, given back as it was while the user leaves it.
    QString m_shownOutput;
    QLineEdit* m_linkField = nullptr;
    QAbstractButton* m_typeBadges[4] = {};
    QStackedWidget* m_content = nullptr;
    QLabel* m_imageThumbnail = nullptr;
    QLabel* m_imageName = nullptr;
    QPushButton* m_imageButton = nullptr;
    QLabel* m_fileIcon = nullptr;
    QLabel* m_fileName = nullptr;
    QPushButton* m_fileButton = nullptr;
    QPushButton* m_saveButton = nullptr;
};

// The file name shown for a chosen path: what follows its last separator.
QString shownFileName(const QString& path);

// The link a button saves for what was typed: trimmed, with "https://" in front unless it names a
// scheme with "://" or is a mail link.
QString completedLink(const QString& typed);

} // namespace qb
