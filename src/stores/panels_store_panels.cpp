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

// Runs `step` on each element in order, one after another; the first failure ends the run.
template <typename T, typename R>
QFuture<QList<R>> sequence(std::shared_ptr<const QList<T>> inputs,
                           std::function<QFuture<R>(const T&, const QList<R>&)> step,
                           std::shared_ptr<QList<R>> done = nullptr)
{
    if (!done) {
        done = std::make_shared<QList<R>>();
    }
    if (done->size() >= inputs->size()) {
        return readyFuture(*done);
    }
    QFuture<R> next;
    try {
        next = step(inputs->at(done->size()), *done);
    } catch (...) {
        next = failedFuture<R>(std::current_exception());
    }
    return next
        .then(uiContext(),
              [inputs, step, done](const R& result) {
                  done->append(result);
                  return sequence<T, R>(inputs, step, done);
              })
        .unwrap();
}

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

QFuture<PanelDefinition> PanelsStore::settleImages(const PanelDefinition& panel)
{
    if (!panel.isInteractive() || !panel.interactiveSpec()) {
        return readyFuture(panel);
    }
    PanelImageService* service = &images();
    return service->extractImages(panel.id(), *panel.interactiveSpec())
        .then(uiContext(), [panel, service](const PanelImageService::Extracted& extracted) {
            const ImagePathFilter filter(service->imagesFolder());
            return panel.copyWith({.id = extracted.panelId, .interactiveSpec = filter.apply(extracted.spec)});
        });
}

QFuture<void> PanelsStore::appendPanels(const QList<PanelDefinition>& added, bool clearLoadFailure)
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
    return persistPanels();
}

QFuture<bool> PanelsStore::importPanel()
{
    std::optional<QString> path;
    try {
        path = dialogs().openFile(QStringLiteral("Import Panel"), kImportExtensions);
    } catch (...) {
        qbWarning(lcStores) << "Error importing panel: " << describeError(std::current_exception());
        return readyFuture(false);
    }
    if (!path || path->isEmpty()) {
        return readyFuture(false);
    }
    return importPanelFromPath(*path).then(uiContext(), [](QFuture<int> imported) {
        try {
            return imported.result() > 0;
        } catch (...) {
            qbWarning(lcStores) << "Error importing panel: " << describeError(std::current_exception());
            return false;
        }
    });
}

QFuture<int> PanelsStore::importPanelFromPath(const QString& path)
{
    const QString lower = path.toLower();
    const bool known =
        std::any_of(kImportExtensions.begin(), kImportExtensions.end(),
                    [&](const QString& ext) { return lower.endsWith(QLatin1Char('.') + ext); });
    if (!known || !QFileInfo(path).isFile()) {
        return readyFuture(0);
    }

    QFuture<QList<PanelDefinition>> prepared;
    try {
        auto objects = std::make_shared<const QList<json::Json>>(panelObjectsIn(readFile(path)));
        if (objects->isEmpty()) {
            return readyFuture(0);
        }
        // Read every panel before any image is written, so an unreadable panel writes nothing.
        QStringList taken;
        for (const PanelDefinition& panel : state().panels) {
            taken.append(panel.title());
        }
        auto panels = std::make_shared<QList<PanelDefinition>>();
        for (const json::Json& object : *objects) {
            const PanelDefinition read = PanelDefinition::fromJson(regenerateIds(object));
            const QString title = uniquifyTitle(read.title(), taken);
            taken.append(title);
            panels->append(read.copyWith({.title = title}));
        }
        prepared = sequence<PanelDefinition, PanelDefinition>(
            panels, [this](const PanelDefinition& panel, const QList<PanelDefinition>&) {
                return settleImages(panel);
            });
    } catch (...) {
        prepared = failedFuture<QList<PanelDefinition>>(std::current_exception());
    }

    return prepared
        .then(uiContext(),
              [this](const QList<PanelDefinition>& panels) {
                  return appendPanels(panels, false).then(uiContext(), [count = panels.size()] {
                      return static_cast<int>(count);
                  });
              })
        .unwrap()
        .then(uiContext(), [](QFuture<int> done) {
            try {
                return done.result();
            } catch (...) {
                qbWarning(lcStores) << "Error importing panel from path: " << describeError(std::current_exception());
                return 0;
            }
        });
}

QFuture<int> PanelsStore::restoreFromBackupFile(const QString& path)
{
    QFuture<QList<PanelDefinition>> prepared;
    try {
        const QList<json::Json> objects = panelObjectsIn(readFile(path));
        if (objects.isEmpty()) {
            throw json::JsonError("This file contains no panels");
        }
        QSet<QString> ids;
        for (const PanelDefinition& panel : state().panels) {
            ids.insert(panel.id());
        }
        auto panels = std::make_shared<QList<PanelDefinition>>();
        for (const json::Json& object : objects) {
            PanelDefinition panel = PanelDefinition::fromJson(object);
            // The id names the panel's image folder, so only a fresh, well-formed one is kept.
            if (ids.contains(panel.id()) || !isCanonicalUuid(panel.id())) {
                panel = panel.copyWith({.id = newUuid()});
            }
            ids.insert(panel.id());
            panels->append(panel);
        }
        prepared = sequence<PanelDefinition, PanelDefinition>(
            panels, [this](const PanelDefinition& panel, const QList<PanelDefinition>&) {
                return settleImages(panel);
            });
    } catch (...) {
        prepared = failedFuture<QList<PanelDefinition>>(std::current_exception());
    }

    auto restored = std::make_shared<QList<PanelDefinition>>();
    return prepared
        .then(uiContext(),
              [this, restored](const QList<PanelDefinition>& panels) {
                  *restored = panels;
                  // After a failed load the save below writes over the unreadable file.
                  return ensureEmergencyCopy();
              })
        .unwrap()
        .then(uiContext(), [this, restored] { return appendPanels(*restored, true); })
        .unwrap()
        .then(uiContext(), [restored] { return static_cast<int>(restored->size()); });
}

// ---------------------------------------------------------------------------------------------
// Export

QFuture<PanelsStore::ExportOutcome> PanelsStore::exportCurrentPanel()
{
    const std::optional<PanelDefinition> panel = state().selectedPanel();
    if (!panel) {
        return readyFuture(ExportOutcome::cancelled);
    }
    const QString extension = panel->isInteractive() ? QStringLiteral("ipnx") : QStringLiteral("pnx");
    // A title such as "Hip/Knee" would otherwise suggest a folder.
    QString suggested = panel->title();
    suggested.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
    suggested += QLatin1Char('.') + extension;

    std::optional<QString> chosen;
    try {
        chosen = dialogs().saveFile(QStringLiteral("Export Panel"), suggested, {extension});
    } catch (...) {
        qbWarning(lcStores) << "Error exporting panel: " << describeError(std::current_exception());
        return readyFuture(ExportOutcome::failed);
    }
    if (!chosen || chosen->isEmpty()) {
        return readyFuture(ExportOutcome::cancelled);
    }
    QString path = *chosen;
    if (!path.endsWith(QLatin1Char('.') + extension)) {
        path += QLatin1Char('.') + extension;
    }

    QFuture<json::Json> object;
    try {
        if (panel->isInteractive() && panel->interactiveSpec()) {
            object = images()
                         .embedImages(*panel->interactiveSpec())
                         .then(uiContext(), [panel](const InteractivePanelSpec& embedded) {
                             json::Json result = panel->toJson();
                             result["interactiveSpec"] = embedded.toJson();
                             return result;
                         });
        } else {
            object = readyFuture(panel->toJson());
        }
    } catch (...) {
        object = failedFuture<json::Json>(std::current_exception());
    }
    return object
        .then(uiContext(),
              [path](const json::Json& result) {
                  QSaveFile file(path);
                  const QByteArray bytes = json::dump(result);
                  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
                      !file.commit()) {
                      throw Error(file.errorString());
                  }
                  return ExportOutcome::exported;
              })
        .then(uiContext(), [](QFuture<ExportOutcome> done) {
            try {
                return done.result();
            } catch (...) {
                qbWarning(lcStores) << "Error exporting panel: " << describeError(std::current_exception());
                return ExportOutcome::failed;
            }
        });
}

QFuture<QString> PanelsStore::exportPanelToTemplates()
{
    const std::optional<PanelDefinition> panel = state().selectedPanel();
    if (!panel) {
        return readyFuture(QStringLiteral("No panel selected"));
    }
    QFuture<void> saved;
    try {
        saved = TemplatePanelLoader::saveAsTemplate(panel->toJson());
    } catch (...) {
        saved = failedFuture<void>(std::current_exception());
    }
    return saved.then(uiContext(), [title = panel->title()](QFuture<void> done) -> QString {
        try {
            done.waitForFinished();
            return QStringLiteral("Exported \"") + title + QStringLiteral("\" to Templates");
        } catch (...) {
            return QStringLiteral("Export failed: ") + describeError(std::current_exception());
        }
    });
}

QFuture<QString> PanelsStore::exportAllToTemplates()
{
    auto panels = std::make_shared<const QList<PanelDefinition>>(state().panels);
    return sequence<PanelDefinition, bool>(
               panels,
               [](const PanelDefinition& panel, const QList<bool>&) {
                   QFuture<void> saved;
                   try {
                       saved = TemplatePanelLoader::saveAsTemplate(panel.toJson());
                   } catch (...) {
                       saved = failedFuture<void>(std::current_exception());
                   }
                   return saved.then(uiContext(), [title = panel.title()](QFuture<void> done) {
                       try {
                           done.waitForFinished();
                           return true;
                       } catch (...) {
                           qbWarning(lcStores) << "Error exporting \"" << title
                                   << "\" to Templates: " << describeError(std::current_exception());
                           return false;
                       }
                   });
               })
        .then(uiContext(), [](const QList<bool>& results) -> QString {
            const auto n = std::count(results.begin(), results.end(), true);
            return QStringLiteral("Exported ") + QString::number(n) + QStringLiteral(" panel") +
                   (n == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" to Templates");
        });
}

} // namespace qb
