#pragma once

#include "models/button_template.h"
#include "models/panel_definition.h"
#include "utils/json.h"

#include <QList>
#include <QString>

#include <functional>

namespace qb {

// The buttons of one template file, shown under the template's title.
struct TemplateGroup
{
    QString title;
    QList<ButtonTemplate> buttons;
};

// The Templates folder of the support folder: one panel file per template.
class TemplatePanelLoader
{
public:
    // Created with its parents when missing; throws qb::Error when it cannot be.
    static QString getTemplatesDirectory();

    // The file a template of that title is saved as: the characters no file system takes (and NUL)
    // become "-", cut at a whole character to at most 255 bytes of UTF-8 with its ".pnx".
    static QString templateFileName(const QString& title);

    // Writes a panel object as "<title>.pnx", replacing a template of the same name; a template
    // that holds exactly those bytes already is left as it is. Throws qb::Error on a title that
    // is not text or a file that cannot be written.
    static void saveAsTemplate(const json::Json& panel);

    static void saveAsTemplate(const PanelDefinition& panel);

    // Every ".pnx" file of the folder (any letter case), by file name; a group whose title
    // appears again is replaced in its first place. Unreadable files are skipped. Never fails.
    static QList<TemplateGroup> loadAllTemplates();

    // The same from a given folder; callable from any thread. Stops between two files once
    // stopped() holds, with what was read so far.
    static QList<TemplateGroup> loadTemplatesFrom(const QString& folder,
                                                  const std::function<bool()>& stopped = {});

    // One template file's bytes as its group; a title missing from the file comes from the file
    // name. Throws json::JsonError when the file is not a readable template.
    static TemplateGroup readTemplateFile(const QByteArray& bytes, const QString& fileName);

    // Copies a panel file into the folder under its title and gives the message for the user;
    // throws qb::Error when the file cannot be read or copied.
    static QString importFromFile(const QString& filePath);

    static void revealTemplatesFolder();
};

} // namespace qb
