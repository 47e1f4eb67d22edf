#include "services/panel_transfer_service.h"

#include "services/panel_image_service.h"
#include "services/panels_file.h"
#include "utils/async.h"
#include "utils/file_io.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace qb {

namespace {

// What the writer's buffer starts with: most exports are a few kilobytes, and a large one grows it
// a few times only.
constexpr qsizetype kExportSizeHint = 64 * 1024;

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

PanelTransferService& PanelTransferService::instance()
{
    static PanelTransferService service;
    return service;
}

PanelTransferService::PanelTransferService(PanelImageService* images) : m_images(images) {}

PanelImageService& PanelTransferService::images() const
{
    return m_images ? *m_images : PanelImageService::instance();
}

const QStringList& PanelTransferService::importExtensions()
{
    static const QStringList extensions = {QStringLiteral("pnx"), QStringLiteral("ipnx"),
                                           QStringLiteral("json")};
    return extensions;
}

bool PanelTransferService::isImportable(const QString& path)
{
    const QString lower = path.toLower();
    const QStringList& extensions = importExtensions();
    const bool known = std::any_of(extensions.begin(), extensions.end(), [&](const QString& ext) {
        return lower.endsWith(QLatin1Char('.') + ext);
    });
    return known && QFileInfo(path).isFile();
}

QList<json::Json> PanelTransferService::readPanelObjects(const QString& path)
{
    json::Json root = json::parse(fileio::readFile(path));
    QList<json::Json> objects;
    // The objects are moved out of the parsed file, not copied: a file of thousands of panels
    // is held once, not twice.
    if (root.is_object()) {
        objects.append(std::move(root));
    } else if (root.is_array()) {
        objects.reserve(static_cast<qsizetype>(root.size()));
        for (json::Json& element : root) {
            if (element.is_object()) {
                objects.append(std::move(element));
            }
        }
    }
    return objects;
}

QList<PanelDefinition> PanelTransferService::readPanels(const QString& path, bool freshIds)
{
    return PanelsFile::decodePanelObjects(fileio::readFile(path), freshIds);
}

PanelDefinition PanelTransferService::settleImages(const PanelDefinition& panel) const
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

QString PanelTransferService::exportExtension(const PanelDefinition& panel)
{
    return panel.isInteractive() ? QStringLiteral("ipnx") : QStringLiteral("pnx");
}

QString PanelTransferService::suggestedExportName(const PanelDefinition& panel)
{
    // A title such as "Hip/Knee" would otherwise suggest a folder.
    QString suggested = panel.title();
    suggested.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
    return suggested + QLatin1Char('.') + exportExtension(panel);
}

QString PanelTransferService::exportPanel(const PanelDefinition& panel, const QString& path) const
{
    const QString ending = QLatin1Char('.') + exportExtension(panel);
    QString target = path.endsWith(ending) ? path : path + ending;
    // Streamed as the panel file is: the text of json::dump(toJson()) without building the tree.
    const PanelDefinition written =
        panel.isInteractive() && panel.interactiveSpec()
            ? panel.copyWith({.interactiveSpec = images().embedImages(*panel.interactiveSpec())})
            : panel;
    json::Writer writer(2, kExportSizeHint);
    written.write(writer);
    fileio::writeFile(target, writer.take());
    return target;
}

} // namespace qb
