#include "ui/dialogs/file_dialogs.h"

#include "services/panel_transfer_service.h"

#include <QFileDialog>

namespace qb {

namespace {

std::optional<QString> chosen(const QString& path)
{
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
    return chosen(QFileDialog::getOpenFileName(parent, request.title, request.startFolder,
                                               fileDialogFilter(request.extensions)));
}

std::optional<QString> askForFolder(QWidget* parent, const QString& title, const QString& startFolder)
{
    return chosen(QFileDialog::getExistingDirectory(parent, title, startFolder));
}

std::optional<QString> askForFileToSave(QWidget* parent, const FileDialogRequest& request)
{
    return chosen(QFileDialog::getSaveFileName(parent, request.title, request.suggestedName,
                                               fileDialogFilter(request.extensions)));
}

} // namespace qb
