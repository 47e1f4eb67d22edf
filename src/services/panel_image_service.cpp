#include "services/panel_image_service.h"

#include "services/image_cache.h"

#include "utils/async.h"
#include "utils/file_io.h"
#include "utils/log.h"
#include "utils/uuid.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QStandardPaths>

namespace qb {

namespace {

const QString kDefaultImageName = QStringLiteral("image.png");
const QString kDefaultReferenceName = QStringLiteral("reference.png");

bool hasData(const std::optional<QString>& data)
{
    return data && !data->isEmpty();
}

// Writes the images of one extraction into one folder; names taken earlier in the same
// extraction are not overwritten, the later image gets " 2", " 3", ... before its extension.
class ImageFolderWriter
{
public:
    explicit ImageFolderWriter(QString folder) : m_folder(std::move(folder)) {}

    // The written file's path, or the suggested name when the data is not Base64 or the file
    // cannot be written.
    QString save(const QString& base64, const QString& suggestedName, const QString& defaultName)
    {
        const QByteArray text = base64.toLatin1();
        // Standard alphabet with padding only; Qt alone would also take unpadded text.
        if (text.size() % 4 != 0 || QString::fromLatin1(text) != base64) {
            return suggestedName;
        }
        const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            return suggestedName;
        }
        QString name = PanelImageService::lastPathComponent(suggestedName);
        // These would name the folder itself or its parent.
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
            name = defaultName;
        }
        name = unusedName(name);
        QString path = QDir(m_folder).filePath(name);
        try {
            fileio::writeFile(path, decoded.decoded);
        } catch (const fileio::FileError& e) {
            qbWarning(lcServices) << "Error writing a panel image: " << e.reason();
            return suggestedName;
        }
        m_used.insert(name.toLower());
        return path;
    }

private:
    QString unusedName(const QString& name) const
    {
        if (!m_used.contains(name.toLower())) {
            return name;
        }
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString stem = dot > 0 ? name.left(dot) : name;
        const QString extension = dot > 0 ? name.mid(dot) : QString();
        for (int n = 2;; ++n) {
            QString candidate = stem + QLatin1Char(' ') + QString::number(n) + extension;
            if (!m_used.contains(candidate.toLower())) {
                return candidate;
            }
        }
    }

    QString m_folder;
    // Lower case: the folder may be on a file system that ignores letter case.
    QSet<QString> m_used;
};

std::optional<QString> embedImageFile(const QString& path)
{
    if (path.isEmpty()) {
        return std::nullopt;
    }
    try {
        return QString::fromLatin1(fileio::readFile(path).toBase64());
    } catch (const fileio::FileError&) {
        return std::nullopt;
    }
}

// The finding with each graded response rebuilt by `rebuild`; keys and order kept.
template <typename Rebuild> PanelItem withGradedResponses(const FindingItem& item, Rebuild rebuild)
{
    if (!item.finding.gradedResponses) {
        return item;
    }
    FindingItem copy = item;
    for (auto& [score, response] : *copy.finding.gradedResponses) {
        response = rebuild(response);
    }
    return copy;
}

} // namespace

PanelImageService& PanelImageService::instance()
{
    static PanelImageService service;
    return service;
}

PanelImageService::PanelImageService(QString baseDir) : m_baseDir(std::move(baseDir)) {}

QString PanelImageService::ensureInit()
{
    if (!m_initialised) {
        if (m_baseDir.isEmpty()) {
            const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
            if (support.isEmpty()) {
                throw Error(QStringLiteral("The application support folder cannot be found"));
            }
            m_baseDir = QDir(support).filePath(QStringLiteral("PanelImages"));
        }
        m_initialised = true;
    }
    return m_baseDir;
}

bool PanelImageService::isSafePanelId(const QString& panelId)
{
    return isCanonicalUuid(panelId);
}

QString PanelImageService::lastPathComponent(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

PanelImageService::Extracted PanelImageService::extractImages(const QString& panelId,
                                                              const InteractivePanelSpec& spec)
{
    // The id comes from a file: "../../x" would put images outside PanelImages.
    const QString folderId = isSafePanelId(panelId) ? panelId : newUuid();
    const QString folder = QDir(ensureInit()).filePath(folderId);
    fileio::makeFolder(folder);
    ImageFolderWriter writer(folder);

    InteractivePanelSpec result = spec;
    result.items.clear();
    for (const PanelItem& item : spec.items) {
        if (const auto* finding = item.as<FindingItem>()) {
            result.items.append(withGradedResponses(*finding, [&](const GradedResponseInfo& response) {
                const QString path =
                    hasData(response.imageData)
                        ? writer.save(*response.imageData, response.imagePath, kDefaultImageName)
                        : response.imagePath;
                return GradedResponseInfo{path, response.description, std::nullopt};
            }));
        } else if (const auto* image = item.as<ImageItem>(); image && hasData(image->imageData)) {
            const QString path =
                writer.save(*image->imageData, image->imagePath.value_or(QString()), kDefaultImageName);
            result.items.append(ImageItem{image->id, path, std::nullopt});
        } else {
            result.items.append(item);
        }
    }
    if (hasData(spec.referenceImageData)) {
        const QString suggested = spec.referenceImagePath && !spec.referenceImagePath->isEmpty()
                                      ? *spec.referenceImagePath
                                      : kDefaultReferenceName;
        result.referenceImagePath = writer.save(*spec.referenceImageData, suggested, kDefaultReferenceName);
    }
    result.referenceImageData = std::nullopt;
    return Extracted{folderId, std::move(result)};
}

InteractivePanelSpec PanelImageService::embedImages(const InteractivePanelSpec& spec) const
{
    InteractivePanelSpec result = spec;
    result.items.clear();
    for (const PanelItem& item : spec.items) {
        if (const auto* finding = item.as<FindingItem>()) {
            result.items.append(withGradedResponses(*finding, [](const GradedResponseInfo& response) {
                return GradedResponseInfo{lastPathComponent(response.imagePath), response.description,
                                          embedImageFile(response.imagePath)};
            }));
        } else if (const auto* image = item.as<ImageItem>();
                   image && image->imagePath && !image->imagePath->isEmpty()) {
            result.items.append(ImageItem{image->id, lastPathComponent(*image->imagePath),
                                          embedImageFile(*image->imagePath)});
        } else {
            result.items.append(item);
        }
    }
    if (spec.referenceImagePath) {
        if (!spec.referenceImagePath->isEmpty()) {
            result.referenceImageData = embedImageFile(*spec.referenceImagePath);
        }
        result.referenceImagePath = lastPathComponent(*spec.referenceImagePath);
    }
    return result;
}

} // namespace qb

namespace qb {

namespace {

// The kinds of picture a panel shows, by the names QImageReader gives them.
const QList<QByteArray> kImageFormats = {"png", "jpeg", "jpg", "gif", "bmp", "webp"};

QByteArray readImageFile(const QString& path)
{
    // Only a regular file of bounded size: a folder, a device or a pipe is refused unread.
    return fileio::readFile(path);
}

// Refuses bytes that are not a whole picture of a kind the panel can show, whatever the file's
// name says: a text file named ".png" would otherwise be kept among the panel's images and leave
// with every export, and a picture too large to decode would be kept and never shown.
void checkIsImage(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    if (!kImageFormats.contains(format)) {
        throw Error(QStringLiteral("The file is not a picture (PNG, JPEG, GIF, BMP or WebP)"));
    }
    // The limit of the cache that shows panel pictures: a larger one would be kept and never shown.
    const QSize size = reader.size();
    if (size.isValid() && static_cast<qint64>(size.width()) * size.height() > ImageCache::kMaxPixels) {
        throw Error(QStringLiteral("The picture is too large: %1 × %2 pixels, more than 100 million")
                        .arg(size.width())
                        .arg(size.height()));
    }
    // Decoded small, as a thumbnail is, which still reads the whole picture.
    if (size.isValid()) {
        reader.setScaledSize(size.scaled(64, 64, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    if (reader.read().isNull()) {
        throw Error(QStringLiteral("The picture cannot be read: %1").arg(reader.errorString()));
    }
}

} // namespace

QString PanelImageService::adoptImageFile(const QString& panelId, const QString& sourcePath)
{
    if (!isSafePanelId(panelId)) {
        throw Error(QStringLiteral("The panel id %1 cannot name an image folder").arg(panelId));
    }
    const QDir folder(QDir(ensureInit()).filePath(panelId));
    const QFileInfo source(sourcePath);
    const QString canonicalFolder = QFileInfo(folder.path()).canonicalFilePath();
    if (!canonicalFolder.isEmpty() && source.isFile() &&
        source.canonicalFilePath().startsWith(canonicalFolder + QLatin1Char('/'))) {
        return sourcePath;
    }
    const QByteArray bytes = readImageFile(sourcePath);
    checkIsImage(bytes);
    fileio::makeFolder(folder.path());
    QString name = lastPathComponent(sourcePath);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        name = kDefaultImageName;
    }
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 1;; ++n) {
        const QString candidate = n == 1 ? name : stem + QLatin1Char(' ') + QString::number(n) + extension;
        QString path = folder.filePath(candidate);
        const QFileInfo existing(path);
        if (existing.exists() || existing.isSymLink()) {
            // The same picture chosen again shares the copy made the first time.
            if (existing.isFile() && !existing.isSymLink() && existing.size() == bytes.size() &&
                readImageFile(path) == bytes) {
                return path;
            }
            continue;
        }
        fileio::writeFile(path, bytes);
        return path;
    }
}

} // namespace qb
