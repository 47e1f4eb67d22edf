#include "services/template_panel_loader.h"

#include "platform/desktop_opener.h"
#include "services/panels_file.h"
#include "utils/async.h"
#include "utils/file_io.h"
#include "utils/log.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

namespace qb {

namespace {

const QString kTemplateExtension = QStringLiteral(".pnx");
constexpr qsizetype kMaxFileNameBytes = 255;

QString templatesDirectoryNow()
{
    const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (support.isEmpty()) {
        throw Error(QStringLiteral("The application support folder cannot be found"));
    }
    QString folder = QDir(support).filePath(QStringLiteral("Templates"));
    fileio::makeFolder(folder);
    return folder;
}

// Templates keep their titles readable: only the characters no file system takes become "-".
QString sanitizeTemplateName(const QString& title)
{
    static const QString forbidden = QStringLiteral(":/\\?%*|\"<>");
    QString result = title;
    for (QChar& c : result) {
        // A NUL would cut the name short at the system call.
        if (forbidden.contains(c) || c == QChar(0)) {
            c = QLatin1Char('-');
        }
    }
    return result;
}

// Linux takes at most 255 bytes for a file name: a long title (100 CJK characters are 300 bytes)
// is cut at a whole character so that the name with its extension fits.
QString fitFileName(const QString& stem, const QString& extension)
{
    const qsizetype room = kMaxFileNameBytes - extension.toUtf8().size();
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < stem.size()) {
        const qsizetype step = stem.at(end).isHighSurrogate() && end + 1 < stem.size() ? 2 : 1;
        const qsizetype size = stem.mid(end, step).toUtf8().size();
        if (bytes + size > room) {
            break;
        }
        bytes += size;
        end += step;
    }
    return stem.left(end) + extension;
}

// The extension runs from the last dot; a name whose only dot leads has none.
QString extensionOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.mid(dot) : QString();
}

QString nameWithoutExtension(const QString& fileName)
{
    return fileName.left(fileName.size() - extensionOf(fileName).size());
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    fileio::writeFile(path, bytes);
}

// Whether the file at path is a regular file with exactly these bytes.
bool holdsBytes(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() != bytes.size()) {
        return false;
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(bytes.size() + 1) == bytes;
}

QByteArray readBytes(const QString& path)
{
    return fileio::readFile(path);
}

json::Json parseObject(const QByteArray& bytes)
{
    json::Json value = json::parse(bytes);
    if (!value.is_object()) {
        throw json::JsonError("The file does not hold a panel object");
    }
    return value;
}

const json::Json* buttonsOf(const json::Json& panel)
{
    const auto it = panel.find("buttons");
    if (it == panel.end() || it->is_null()) {
        return nullptr;
    }
    if (!it->is_array()) {
        throw json::JsonError("\"buttons\" is not a list");
    }
    return &*it;
}

} // namespace

TemplateGroup TemplatePanelLoader::readTemplateFile(const QByteArray& bytes, const QString& fileName)
{
    const json::Json panel = parseObject(bytes);
    TemplateGroup group;
    group.title = json::stringOr(panel, "title", nameWithoutExtension(fileName));
    if (const json::Json* buttons = buttonsOf(panel)) {
        for (const json::Json& button : *buttons) {
            group.buttons.append(ButtonTemplate::fromPanelButton(button, group.title));
        }
    }
    return group;
}

QString TemplatePanelLoader::templateFileName(const QString& title)
{
    // The extension is always there, so the name is never "." or "..".
    return fitFileName(sanitizeTemplateName(title), kTemplateExtension);
}

QString TemplatePanelLoader::getTemplatesDirectory()
{
    return templatesDirectoryNow();
}

namespace {

void saveTemplateBytes(const QString& title, const QByteArray& bytes)
{
    const QString path = QDir(templatesDirectoryNow()).filePath(TemplatePanelLoader::templateFileName(title));
    // Each write is a sync to disk; after a load most templates hold these bytes already.
    if (!holdsBytes(path, bytes)) {
        writeBytes(path, bytes);
    }
}

} // namespace

void TemplatePanelLoader::saveAsTemplate(const json::Json& panel)
{
    try {
        if (!panel.is_object()) {
            throw Error(QStringLiteral("A template must be a panel object"));
        }
        saveTemplateBytes(json::stringOr(panel, "title", QStringLiteral("Untitled")), json::dump(panel));
    } catch (const json::JsonError& e) {
        throw Error(QString::fromUtf8(e.what()));
    }
}

void TemplatePanelLoader::saveAsTemplate(const PanelDefinition& panel)
{
    try {
        // The bytes of json::dump(panel.toJson()), streamed: an assessment of thousands of
        // findings is not built as a tree first.
        json::Writer writer(2, PanelsFile::expectedSize(panel));
        panel.write(writer);
        saveTemplateBytes(panel.title(), writer.take());
    } catch (const json::JsonError& e) {
        throw Error(QString::fromUtf8(e.what()));
    }
}

QList<TemplateGroup> TemplatePanelLoader::loadAllTemplates()
{
    QString folder;
    try {
        folder = templatesDirectoryNow();
    } catch (const std::exception& e) {
        qbWarning(lcServices) << "❌ Error reading the templates folder: " << logText(e);
        return {};
    }
    return loadTemplatesFrom(folder);
}

QList<TemplateGroup> TemplatePanelLoader::loadTemplatesFrom(const QString& folder,
                                                            const std::function<bool()>& stopped)
{
    QList<TemplateGroup> groups;
    const QDir dir(folder);
    if (!dir.exists()) {
        qbWarning(lcServices) << "❌ Error reading the templates folder: it does not exist";
        return groups;
    }
    // Sorted by name so that the groups keep their order from one load to the next.
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    // Where each title's group stands, so that a folder of thousands of templates is not searched
    // once per file.
    QHash<QString, qsizetype> groupOfTitle;
    for (const QFileInfo& file : files) {
        if (stopped && stopped()) {
            break;
        }
        if (extensionOf(file.fileName()).toLower() != kTemplateExtension) {
            continue;
        }
        try {
            TemplateGroup group = readTemplateFile(readBytes(file.filePath()), file.fileName());
            if (const auto existing = groupOfTitle.constFind(group.title);
                existing != groupOfTitle.constEnd()) {
                groups[*existing].buttons = std::move(group.buttons);
            } else {
                groupOfTitle.insert(group.title, groups.size());
                groups.append(std::move(group));
            }
        } catch (const std::exception& e) {
            qbWarning(lcServices) << "❌ Failed to load " << readFailure("a template", e);
        }
    }
    return groups;
}

QString TemplatePanelLoader::importFromFile(const QString& filePath)
{
    try {
        const QString folder = templatesDirectoryNow();
        const QByteArray bytes = readBytes(filePath);
        const json::Json panel = parseObject(bytes);
        const QString title =
            json::stringOr(panel, "title", nameWithoutExtension(QFileInfo(filePath).fileName()));
        const json::Json* buttons = buttonsOf(panel);
        const qsizetype count = buttons ? static_cast<qsizetype>(buttons->size()) : 0;

        const QString target = QDir(folder).filePath(templateFileName(title));
        // A file dropped from the folder itself is already in place; replacing it would risk it.
        const QString source = QFileInfo(filePath).canonicalFilePath();
        if (source.isEmpty() || source != QFileInfo(target).canonicalFilePath()) {
            writeBytes(target, bytes);
        }
        // Built by concatenation: a title may itself hold "%1".
        return QStringLiteral("Successfully added '") + title + QStringLiteral("' as a template with ") +
               QString::number(count) + QStringLiteral(" button(s).");
    } catch (const json::JsonError& e) {
        throw Error(QString::fromUtf8(e.what()));
    }
}

void TemplatePanelLoader::revealTemplatesFolder()
{
    DesktopOpener::current().revealFolder(templatesDirectoryNow());
}

} // namespace qb
