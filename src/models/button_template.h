#pragma once

#include "utils/json_fwd.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace qb {

// A ready-made button offered by the panel builder, grouped by the template it came from.
// Immutable; two templates are the same button when label and output match.
class ButtonTemplate
{
public:
    // An empty id draws a new one.
    ButtonTemplate(QString label, QString output, QString description, QString category, double width = 100,
                   double height = 40, std::optional<QString> colorHex = std::nullopt,
                   std::optional<QString> textColorHex = std::nullopt, QString id = {});

    const QString& id() const { return m_id; }
    const QString& label() const { return m_label; }
    const QString& output() const { return m_output; }
    const QString& description() const { return m_description; }
    const QString& category() const { return m_category; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    const std::optional<QString>& colorHex() const { return m_colorHex; }
    const std::optional<QString>& textColorHex() const { return m_textColorHex; }

    // Throws json::JsonError on a value of the wrong type.
    static ButtonTemplate fromJson(const json::Json& object);
    json::Json toJson() const;
    // toJson() as compact text.
    QString toJsonString() const;

    // One button object of a template file. A blank output falls back to the label; the button's
    // own id is not reused. Throws json::JsonError on a value of the wrong type.
    static ButtonTemplate fromPanelButton(const json::Json& button, const QString& templateTitle);

    // What a drag from the panel builder carries: the JSON text, "||", width, "||", height. The
    // size in the payload, not the one inside the JSON, is what the drop uses.
    QString toDragData(double width, double height) const;

    struct DragData;
    // Nothing for a payload that is not one of ours.
    static std::optional<DragData> fromDragData(const QString& text);

    bool operator==(const ButtonTemplate& other) const
    {
        return m_label == other.m_label && m_output == other.m_output;
    }

private:
    QString m_id;
    QString m_label;
    QString m_output;
    QString m_description;
    QString m_category;
    double m_width;
    double m_height;
    std::optional<QString> m_colorHex;
    std::optional<QString> m_textColorHex;
};

struct ButtonTemplate::DragData
{
    ButtonTemplate button;
    double width;
    double height;
};

inline size_t qHash(const ButtonTemplate& button, size_t seed = 0) noexcept
{
    return qHash(button.label(), seed) ^ qHash(button.output(), seed);
}

} // namespace qb
