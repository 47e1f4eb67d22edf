#include "ui/dialogs/file_dialogs.h"

#include "services/panel_transfer_service.h"

#include <QFileDialog>
#include <QWindow>

namespace qb {

namespace {

// Qt's file dialog is made without a parent: a dialog takes the style sheets of every widget
// above it, and ours are written for our own controls (its disabled accept button came out as a
// dark box without a label). It stays modal, and in front of the window it was asked from.
std::optional<QString> ask(QWidget* parent, QFileDialog& dialog)
{
    dialog.setWindowModality(Qt::ApplicationModal);
    if (QWidget* window = parent ? parent->window() : nullptr) {
        dialog.winId();
        if (window->windowHandle() && dialog.windowHandle()) {
            dialog.windowHandle()->setTransientParent(window->windowHandle());
        }
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QString path = dialog.selectedFiles().value(0);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

} // namespace

FileDialogRequest importPanelRequest()
{
    return {QStringLiteral("Import Panel"), {}, PanelTransferService::importExtensions()};
}

FileDialogRequest exportPanelRequest(const PanelDefinition& panel)
{
    return {QStringLiteral("Export Panel"),
            PanelTransferService::suggestedExportName(panel),
            {PanelTransferService::exportExtension(panel)}};
}

QString fileDialogFilter(const QStringList& extensions)
{
    QStringList patterns;
    for (const QString& extension : extensions) {
        patterns.append(QStringLiteral("*.") + extension);
    }
    return patterns.join(QLatin1Char(' '));
}

std::optional<QString> askForFileToOpen(QWidget* parent, const FileDialogRequest& request)
{
    QFileDialog dialog(nullptr, request.title, request.startFolder, fileDialogFilter(request.extensions));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return ask(parent, dialog);
}

std::optional<QString> askForFolder(QWidget* parent, const QString& title, const QString& startFolder)
{
    QFileDialog dialog(nullptr, title, startFolder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return ask(parent, dialog);
}

std::optional<QString> askForFileToSave(QWidget* parent, const FileDialogRequest& request)
{
    QFileDialog dialog(nullptr, request.title, request.suggestedName, fileDialogFilter(request.extensions));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    return ask(parent, dialog);
}

} // namespace qb
