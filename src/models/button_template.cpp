/*
 * Builds button templates from stored JSON and from the buttons of template files, writes them
 * back as JSON, and packs a template with a drop size into drag text and reads that back. Reading
 * a value that is not an object throws json::JsonError, which fromDragData catches to try another
 * split. An absent colour round-trips as JSON null.
 */
#include "models/button_template.h"
#include "utils/json.h"

#include "utils/number_text.h"
#include "utils/uuid.h"

#include <QStringList>

namespace qb {

namespace {

const QString kDragSeparator = QStringLiteral("||");

// A missing key and an explicit null both mean no colour; any other value goes through
// json::stringOr.
std::optional<QString> optionalString(const json::Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    return json::stringOr(object, key);
}

json::Json optionalJson(const std::optional<QString>& value)
{
    // An absent colour is written as JSON null, which optionalString reads back as nullopt.
    return value ? json::Json(json::toStd(*value)) : json::Json(nullptr);
}

void requireObject(const json::Json& value, const char* what)
{
    if (!value.is_object()) {
        throw json::JsonError(std::string(what) + " is not an object");
    }
}

} // namespace

ButtonTemplate::ButtonTemplate(QString label, QString output, QString description, QString category,
                               double width, double height, std::optional<QString> colorHex,
                               std::optional<QString> textColorHex, QString id)
    : m_id(id.isEmpty() ? newUuid() : std::move(id)), m_label(std::move(label)), m_output(std::move(output)),
      m_description(std::move(description)), m_category(std::move(category)), m_width(width),
      m_height(height), m_colorHex(std::move(colorHex)), m_textColorHex(std::move(textColorHex))
{}

ButtonTemplate ButtonTemplate::fromJson(const json::Json& object)
{
    requireObject(object, "Template");
    // Missing width and height fall back to 100 by 40, and the stored id is passed last so that it
    // is kept.
    return ButtonTemplate(json::stringOr(object, "label"), json::stringOr(object, "output"),
                          json::stringOr(object, "description"), json::stringOr(object, "category"),
                          json::numberOr(object, "width", 100), json::numberOr(object, "height", 40),
                          optionalString(object, "colorHex"), optionalString(object, "textColorHex"),
                          json::stringOr(object, "id"));
}

json::Json ButtonTemplate::toJson() const
{
    json::Json object = json::Json::object();
    object["id"] = json::toStd(m_id);
    object["label"] = json::toStd(m_label);
    object["output"] = json::toStd(m_output);
    object["description"] = json::toStd(m_description);
    object["category"] = json::toStd(m_category);
    object["width"] = m_width;
    object["height"] = m_height;
    object["colorHex"] = optionalJson(m_colorHex);
    object["textColorHex"] = optionalJson(m_textColorHex);
    return object;
}

QString ButtonTemplate::toJsonString() const
{
    return QString::fromUtf8(json::dumpCompact(toJson()));
}

ButtonTemplate ButtonTemplate::fromPanelButton(const json::Json& button, const QString& templateTitle)
{
    requireObject(button, "Button");
    const QString label = json::stringOr(button, "label");
    const QString output = json::stringOr(button, "output");
    // The label doubles as the description, and no id is passed, so each call draws a fresh one;
    // for example, label "Hi" with output "  " gives output "Hi".
    return ButtonTemplate(label, output.trimmed().isEmpty() ? label : output, label, templateTitle,
                          json::numberOr(button, "width", 100), json::numberOr(button, "height", 40),
                          optionalString(button, "colorHex"), optionalString(button, "textColorHex"));
}

QString ButtonTemplate::toDragData(double width, double height) const
{
    return toJsonString() + kDragSeparator + shortestNumberText(width) + kDragSeparator +
           shortestNumberText(height);
}

std::optional<ButtonTemplate::DragData> ButtonTemplate::fromDragData(const QString& text)
{
    const QStringList pieces = text.split(kDragSeparator);
    // A label or output may hold "||" itself: the JSON text is the shortest run of pieces that
    // reads as a template, and the two pieces after it are the size. Pieces after those are ignored.
    for (qsizetype jsonEnd = 1; jsonEnd + 2 <= pieces.size(); ++jsonEnd) {
        // A split whose next two pieces are not both finite numbers cannot hold the size, so it is
        // skipped before any JSON is parsed.
        const auto width = parseFiniteNumber(pieces.at(jsonEnd));
        const auto height = parseFiniteNumber(pieces.at(jsonEnd + 1));
        if (!width || !height) {
            continue;
        }
        try {
            const QString jsonText = pieces.mid(0, jsonEnd).join(kDragSeparator);
            // A run that fails to parse, such as one cut inside a label holding "||", moves the
            // loop on to a longer run.
            return DragData{fromJson(json::parse(jsonText.toUtf8())), *width, *height};
        } catch (const json::JsonError&) {
        }
    }
    // Also reached for text with fewer than three pieces, where the loop never runs.
    return std::nullopt;
}

} // namespace qb
