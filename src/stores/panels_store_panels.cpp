// Panel-level operations of the panel store: adding, deleting, moving and renaming panels, and
// moving them in and out through files.

#include "stores/panels_store.h"

#include "services/backup_manager.h"
#include "services/file_dialogs.h"
#include "services/panel_image_service.h"
#include "services/template_panel_loader.h"
#include "utils/async.h"
#include "utils/log.h"
#include "utils/uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <memory>
#include <utility>

namespace qb {

namespace {

const QStringList kImportExtensions = {QStringLiteral("pnx"), QStringLiteral("ipnx"), QStringLiteral("json")};

qsizetype indexOfPanel(const QList<PanelDefinition>& panels, const std::optional<QString>& id)
{
    if (!id) {
        return -1;
    }
    for (qsizetype i = 0; i < panels.size(); ++i) {
        if (panels[i].id() == *id) {
            return i;
        }
    }
    return -1;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(file.errorString());
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw Error(file.errorString());
    }
    return bytes;
}

// A file may name any local file as an image without carrying its data; a later export would then
// embed that file. Only paths inside the images folder are kept.
class ImagePathFilter
{
public:
    explicit ImagePathFilter(const QString& imagesFolder)
        : m_root(QDir::cleanPath(QFileInfo(imagesFolder).absoluteFilePath()) + QLatin1Char('/'))
    {}

    bool keeps(const QString& path) const
    {
        if (path.isEmpty() || path.contains(QLatin1Char('\\'))) {
            return false;
        }
        const QFileInfo info(path);
        if (!info.isAbsolute()) {
            return false;
        }
        const QString clean = QDir::cleanPath(info.absoluteFilePath());
        if (!clean.startsWith(m_root)) {
            return false;
        }
        // A link inside the folder could still point out of it.
        const QString canonical = info.canonicalFilePath();
        const QString canonicalRoot = QFileInfo(m_root).canonicalFilePath();
        return canonical.isEmpty() || canonicalRoot.isEmpty() ||
               canonical.startsWith(canonicalRoot + QLatin1Char('/'));
    }

    InteractivePanelSpec apply(const InteractivePanelSpec& spec) const
    {
        InteractivePanelSpec result = spec;
        for (PanelItem& item : result.items) {
            if (const auto* finding = item.as<FindingItem>(); finding && finding->finding.gradedResponses) {
                FindingItem copy = *finding;
                for (auto& [score, response] : *copy.finding.gradedResponses) {
                    if (!keeps(response.imagePath)) {
                        response.imagePath.clear();
                    }
                    response.imageData.reset();
                }
                item = copy;
            } else if (const auto* image = item.as<ImageItem>()) {
                ImageItem copy = *image;
                if (copy.imagePath && !keeps(*copy.imagePath)) {
                    copy.imagePath.reset();
                }
                copy.imageData.reset();
                item = copy;
            }
        }
        if (result.referenceImagePath && !keeps(*result.referenceImagePath)) {
            result.referenceImagePath.reset();
        }
        result.referenceImageData.reset();
        return result;
    }

private:
    QString m_root;
};

} // namespace

FileDialogs& PanelsStore::dialogs() const
{
    return m_services.dialogs ? *m_services.dialogs : NoFileDialogs::instance();
}

PanelImageService& PanelsStore::images() const
{
    return m_services.images ? *m_services.images : PanelImageService::instance();
}

// ---------------------------------------------------------------------------------------------
// Panels

void PanelsStore::newPanel()
{
    addSelectedPanel(PanelDefinition(std::nullopt, QStringLiteral("New Panel")), true);
}

void PanelsStore::newInteractivePanel()
{
    // An interactive panel has no buttons to edit, so edit mode has nothing to pick up.
    addSelectedPanel(PanelDefinition(std::nullopt, QStringLiteral("New Interactive Panel"), std::nullopt, {},
                                     PanelDefinition::interactiveKind, InteractivePanelSpec()),
                     false);
}

void PanelsStore::addSelectedPanel(const PanelDefinition& panel, bool editItNow)
{
    if (state().isEditing) {
        saveEdits();
    }
    PanelsState next = state();
    next.panels.append(panel);
    next.selectedPanelId = panel.id();
    next.workingButtons.clear();
    next.selection.clear();
    next.undoStack.clear();
    next.redoStack.clear();
    setState(std::move(next));
    if (editItNow && state().isEditing) {
        recordPanelAtEditStart(panel);
        refillWorkingButtons();
    }
    persistPanels();
}

void PanelsStore::deleteCurrentPanel()
{
    if (state().panels.size() < 2) {
        return;
    }
    if (state().isEditing && state().selectedPanelId) {
        saveEdits();
    }
    const qsizetype index = indexOfPanel(state().panels, state().selectedPanelId);
    if (index < 0) {
        return;
    }
    backUpDeletedPanel(state().panels[index]);

    PanelsState next = state();
    next.panels.removeAt(index);
    const PanelDefinition& shown = next.panels[std::max<qsizetype>(index - 1, 0)];
    next.selectedPanelId = shown.id();
    next.workingButtons = shown.buttons();
    next.selection.clear();
    next.undoStack.clear();
    next.redoStack.clear();
    setState(std::move(next));
    persistPanels();
}

void PanelsStore::backUpDeletedPanel(const PanelDefinition& panel)
{
    try {
        m_services.backups->backupPanel(panel, settings().customBackupFolder);
    } catch (...) {
        qbWarning(lcStores) << "Error backing up deleted panel: " << describeError(std::current_exception());
    }
}

void PanelsStore::moveSelectedPanelLeft()
{
    const qsizetype index = indexOfPanel(state().panels, state().selectedPanelId);
    if (index <= 0) {
        return;
    }
    PanelsState next = state();
    next.panels.swapItemsAt(index, index - 1);
    setState(std::move(next));
    persistPanels();
}

void PanelsStore::moveSelectedPanelRight()
{
    const qsizetype index = indexOfPanel(state().panels, state().selectedPanelId);
    if (index < 0 || index + 1 >= state().panels.size()) {
        return;
    }
    PanelsState next = state();
    next.panels.swapItemsAt(index, index + 1);
    setState(std::move(next));
    persistPanels();
}

void PanelsStore::changeSelectedPanel(const PanelDefinitionChanges& changes)
{
    const qsizetype index = indexOfPanel(state().panels, state().selectedPanelId);
    if (index < 0) {
        return;
    }
    PanelsState next = state();
    next.panels[index] = next.panels[index].copyWith(changes);
    setState(std::move(next));
    persistPanels();
}

void PanelsStore::setSelectedPanelTitle(const QString& title)
{
    changeSelectedPanel({.title = title});
}

void PanelsStore::setSelectedPanelAccentHex(const QString& accentHex)
{
    changeSelectedPanel({.accentHex = accentHex});
}

void PanelsStore::updateSelectedPanelInteractiveSpec(const InteractivePanelSpec& spec)
{
    changeSelectedPanel({.interactiveSpec = spec});
}

// ---------------------------------------------------------------------------------------------
// Import and restore

QList<json::Json> PanelsStore::panelObjectsIn(const QByteArray& bytes)
{
    const json::Json root = json::parse(bytes);
    QList<json::Json> objects;
    if (root.is_object()) {
        objects.append(root);
    } else if (root.is_array()) {
        for (const json::Json& element : root) {
            if (element.is_object()) {
                objects.append(element);
            }
        }
    }
    return objects;
}

json::Json PanelsStore::regenerateIds(const json::Json& panel)
{
    json::Json copy = panel;
    copy["id"] = json::toStd(newUuid());
    if (copy.contains("buttons") && copy["buttons"].is_array()) {
        for (json::Json& button : copy["buttons"]) {
            if (button.is_object()) {
                button["id"] = json::toStd(newUuid());
            }
        }
    }
    return copy;
}

QString PanelsStore::uniquifyTitle(const QString& title, const QStringList& taken)
{
    if (!taken.contains(title)) {
        return title;
    }
    for (int n = 2;; ++n) {
        const QString candidate = title + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
        if (!taken.contains(candidate)) {
            return candidate;
        }
    }
}

PanelDefinition PanelsStore::settleImages(const PanelDefinition& panel)
{
    if (!panel.isInteractive() || !panel.interactiveSpec()) {
        return panel;
    }
    PanelImageService& service = images();
    const PanelImageService::Extracted extracted =
        service.extractImages(panel.id(), *panel.interactiveSpec());
    const ImagePathFilter filter(service.imagesFolder());
    return panel.copyWith({.id = extracted.panelId, .interactiveSpec = filter.apply(extracted.spec)});
}

void PanelsStore::appendPanels(const QList<PanelDefinition>& added, bool clearLoadFailure)
{
    if (state().isEditing) {
        saveEdits();
    }
    PanelsState next = state();
    next.panels.append(added);
    next.selectedPanelId = added.last().id();
    if (next.isEditing) {
        next.workingButtons = added.last().buttons();
    }
    next.selection.clear();
    next.undoStack.clear();
    next.redoStack.clear();
    next.lastEditedButtonID.reset();
    if (clearLoadFailure) {
        next.loadFailed = false;
    }
    setState(std::move(next));
    if (state().isEditing) {
        recordPanelAtEditStart(added.last());
    }
    persistPanels();
}

bool PanelsStore::importPanel()
{
    const std::optional<std::optional<QString>> path = tryLogged(lcStores, "Error importing panel: ", [this] {
        return dialogs().openFile(QStringLiteral("Import Panel"), kImportExtensions);
    });
    if (!path || !*path || (*path)->isEmpty()) {
        return false;
    }
    return importPanelFromPath(**path) > 0;
}

int PanelsStore::importPanelFromPath(const QString& path)
{
    const QString lower = path.toLower();
    const bool known =
        std::any_of(kImportExtensions.begin(), kImportExtensions.end(),
                    [&](const QString& ext) { return lower.endsWith(QLatin1Char('.') + ext); });
    if (!known || !QFileInfo(path).isFile()) {
        return 0;
    }
    return tryLogged(lcStores, "Error importing panel from path: ",
                     [&] {
                         const QList<json::Json> objects = panelObjectsIn(readFile(path));
                         if (objects.isEmpty()) {
                             return 0;
                         }
                         // Read every panel before any image is written, so an unreadable panel
                         // writes nothing.
                         QStringList taken;
                         for (const PanelDefinition& panel : state().panels) {
                             taken.append(panel.title());
                         }
                         QList<PanelDefinition> panels;
                         for (const json::Json& object : objects) {
                             const PanelDefinition read = PanelDefinition::fromJson(regenerateIds(object));
                             const QString title = uniquifyTitle(read.title(), taken);
                             taken.append(title);
                             panels.append(read.copyWith({.title = title}));
                         }
                         for (PanelDefinition& panel : panels) {
                             panel = settleImages(panel);
                         }
                         appendPanels(panels, false);
                         return static_cast<int>(panels.size());
                     })
        .value_or(0);
}

int PanelsStore::restoreFromBackupFile(const QString& path)
{
    const QList<json::Json> objects = panelObjectsIn(readFile(path));
    if (objects.isEmpty()) {
        throw json::JsonError("This file contains no panels");
    }
    QSet<QString> ids;
    for (const PanelDefinition& panel : state().panels) {
        ids.insert(panel.id());
    }
    QList<PanelDefinition> panels;
    for (const json::Json& object : objects) {
        PanelDefinition panel = PanelDefinition::fromJson(object);
        // The id names the panel's image folder, so only a fresh, well-formed one is kept.
        if (ids.contains(panel.id()) || !isCanonicalUuid(panel.id())) {
            panel = panel.copyWith({.id = newUuid()});
        }
        ids.insert(panel.id());
        panels.append(panel);
    }
    for (PanelDefinition& panel : panels) {
        panel = settleImages(panel);
    }
    // After a failed load the save below writes over the unreadable file.
    ensureEmergencyCopy();
    appendPanels(panels, true);
    return static_cast<int>(panels.size());
}

// ---------------------------------------------------------------------------------------------
// Export

PanelsStore::ExportOutcome PanelsStore::exportCurrentPanel()
{
    const std::optional<PanelDefinition> panel = state().selectedPanel();
    if (!panel) {
        return ExportOutcome::cancelled;
    }
    const QString extension = panel->isInteractive() ? QStringLiteral("ipnx") : QStringLiteral("pnx");
    // A title such as "Hip/Knee" would otherwise suggest a folder.
    QString suggested = panel->title();
    suggested.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
    suggested += QLatin1Char('.') + extension;

    const std::optional<std::optional<QString>> chosen = tryLogged(lcStores, "Error exporting panel: ", [&] {
        return dialogs().saveFile(QStringLiteral("Export Panel"), suggested, {extension});
    });
    if (!chosen) {
        return ExportOutcome::failed;
    }
    if (!*chosen || (*chosen)->isEmpty()) {
        return ExportOutcome::cancelled;
    }
    QString path = **chosen;
    if (!path.endsWith(QLatin1Char('.') + extension)) {
        path += QLatin1Char('.') + extension;
    }
    const bool written = tryLogged(lcStores, "Error exporting panel: ", [&] {
        json::Json result = panel->toJson();
        if (panel->isInteractive() && panel->interactiveSpec()) {
            result["interactiveSpec"] = images().embedImages(*panel->interactiveSpec()).toJson();
        }
        QSaveFile file(path);
        const QByteArray bytes = json::dump(result);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            throw Error(file.errorString());
        }
    });
    return written ? ExportOutcome::exported : ExportOutcome::failed;
}

QString PanelsStore::exportPanelToTemplates()
{
    const std::optional<PanelDefinition> panel = state().selectedPanel();
    if (!panel) {
        return QStringLiteral("No panel selected");
    }
    try {
        TemplatePanelLoader::saveAsTemplate(panel->toJson());
        return QStringLiteral("Exported \"") + panel->title() + QStringLiteral("\" to Templates");
    } catch (...) {
        return QStringLiteral("Export failed: ") + describeError(std::current_exception());
    }
}

QString PanelsStore::exportAllToTemplates()
{
    qsizetype n = 0;
    for (const PanelDefinition& panel : state().panels) {
        const QByteArray context =
            QStringLiteral("Error exporting \"%1\" to Templates: ").arg(panel.title()).toUtf8();
        if (tryLogged(lcStores, context.constData(),
                      [&panel] { TemplatePanelLoader::saveAsTemplate(panel.toJson()); })) {
            ++n;
        }
    }
    return QStringLiteral("Exported ") + QString::number(n) + QStringLiteral(" panel") +
           (n == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" to Templates");
}

} // namespace qb
