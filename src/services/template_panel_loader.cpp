#include "services/template_panel_loader.h"

#include "platform/desktop_opener.h"
#include "utils/async.h"
#include "utils/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace qb {

namespace {

const QString kTemplateExtension = QStringLiteral(".pnx");

QString templatesDirectoryNow()
{
    const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (support.isEmpty()) {
        throw Error(QStringLiteral("The application support folder cannot be found"));
    }
    QString folder = QDir(support).filePath(QStringLiteral("Templates"));
    if (!QDir().mkpath(folder)) {
        throw Error(QStringLiteral("Cannot create folder %1").arg(folder));
    }
    return folder;
}

// Templates keep their titles readable: only the characters no file system takes become "-".
QString sanitizeTemplateName(const QString& title)
{
    static const QString forbidden = QStringLiteral(":/\\?%*|\"<>");
    QString result = title;
    for (QChar& c : result) {
        if (forbidden.contains(c)) {
            c = QLatin1Char('-');
        }
    }
    return result;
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw Error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    }
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    }
    return file.readAll();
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

TemplateGroup readTemplate(const QFileInfo& file)
{
    const json::Json panel = parseObject(readBytes(file.filePath()));
    TemplateGroup group;
    group.title = json::stringOr(panel, "title", nameWithoutExtension(file.fileName()));
    if (const json::Json* buttons = buttonsOf(panel)) {
        for (const json::Json& button : *buttons) {
            group.buttons.append(ButtonTemplate::fromPanelButton(button, group.title));
        }
    }
    return group;
}

} // namespace

QString TemplatePanelLoader::getTemplatesDirectory()
{
    return templatesDirectoryNow();
}

void TemplatePanelLoader::saveAsTemplate(const json::Json& panel)
{
    try {
        if (!panel.is_object()) {
            throw Error(QStringLiteral("A template must be a panel object"));
        }
        const QString title = json::stringOr(panel, "title", QStringLiteral("Untitled"));
        const QString path =
            QDir(templatesDirectoryNow()).filePath(sanitizeTemplateName(title) + kTemplateExtension);
        writeBytes(path, json::dump(panel));
    } catch (const json::JsonError& e) {
        throw Error(QString::fromUtf8(e.what()));
    }
}

void TemplatePanelLoader::saveAsTemplate(const PanelDefinition& panel)
{
    saveAsTemplate(panel.toJson());
}

QList<TemplateGroup> TemplatePanelLoader::loadAllTemplates()
{
    QList<TemplateGroup> groups;
    QFileInfoList files;
    try {
        // Sorted by name so that the groups keep their order from one load to the next.
        files = QDir(templatesDirectoryNow()).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    } catch (const std::exception& e) {
        qbWarning(lcServices) << "❌ Error reading templates directory: " << e.what();
        return groups;
    }
    for (const QFileInfo& file : files) {
        if (extensionOf(file.fileName()).toLower() != kTemplateExtension) {
            continue;
        }
        try {
            TemplateGroup group = readTemplate(file);
            auto existing = std::find_if(groups.begin(), groups.end(),
                                         [&](const TemplateGroup& g) { return g.title == group.title; });
            if (existing != groups.end()) {
                existing->buttons = std::move(group.buttons);
            } else {
                groups.append(std::move(group));
            }
        } catch (const std::exception& e) {
            qbWarning(lcServices) << "❌ Failed to load template: " << file.fileName() << ": " << e.what();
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

        const QString target = QDir(folder).filePath(sanitizeTemplateName(title) + kTemplateExtension);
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
