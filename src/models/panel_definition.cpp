#include "models/panel_definition.h"

#include "models/color_string.h"
#include "utils/log.h"
#include "utils/uuid.h"

#include <QHashFunctions>

namespace qb {

using json::Json;

PanelDefinition::PanelDefinition(std::optional<QString> id, QString title, std::optional<QString> accentHex,
                                 QList<PanelButton> buttons, std::optional<QString> kind,
                                 std::optional<InteractivePanelSpec> interactiveSpec)
    : m_id(id ? std::move(*id) : newUuid()), m_title(std::move(title)), m_accentHex(std::move(accentHex)),
      m_buttons(std::move(buttons)), m_kind(std::move(kind)), m_interactiveSpec(std::move(interactiveSpec))
{}

QColor PanelDefinition::accentColor() const
{
    const std::optional<QColor> parsed = m_accentHex ? parseColorString(*m_accentHex) : std::nullopt;
    return parsed.value_or(QColor::fromRgba(0xFF2196F3));
}

PanelDefinition PanelDefinition::copyWith(const PanelDefinitionChanges& c) const
{
    PanelDefinition copy(c.id.value_or(m_id), c.title.value_or(m_title),
                         c.accentHex ? c.accentHex : m_accentHex, c.buttons.value_or(m_buttons), m_kind,
                         c.interactiveSpec ? c.interactiveSpec : m_interactiveSpec);
    if (!c.interactiveSpec) {
        copy.m_unreadableSpec = m_unreadableSpec;
    }
    return copy;
}

Json PanelDefinition::toJson() const
{
    Json j = Json::object();
    j.get_ref<Json::object_t&>().reserve(6);
    j["id"] = json::toStd(m_id);
    j["title"] = json::toStd(m_title);
    j["accentHex"] = m_accentHex ? Json(json::toStd(*m_accentHex)) : Json(nullptr);
    Json buttons = Json::array();
    buttons.get_ref<Json::array_t&>().reserve(static_cast<size_t>(m_buttons.size()));
    for (const PanelButton& button : m_buttons) {
        buttons.push_back(button.toJson());
    }
    j["buttons"] = std::move(buttons);
    if (m_kind) {
        j["kind"] = json::toStd(*m_kind);
    }
    if (m_interactiveSpec) {
        j["interactiveSpec"] = m_interactiveSpec->toJson();
    } else if (m_unreadableSpec) {
        j["interactiveSpec"] = *m_unreadableSpec;
    }
    return j;
}

PanelDefinition PanelDefinition::fromJson(const Json& object)
{
    if (!object.is_object()) {
        throw json::JsonError("a panel is not a JSON object");
    }
    std::optional<InteractivePanelSpec> spec;
    std::optional<Json> unreadable;
    const auto specIt = object.find("interactiveSpec");
    if (specIt != object.end() && !specIt->is_null()) {
        try {
            if (!specIt->is_object()) {
                throw json::JsonError("\"interactiveSpec\" is not an object");
            }
            spec = InteractivePanelSpec::fromJson(*specIt);
        } catch (const std::exception& e) {
            qbWarning(lcModels) << "Keeping unreadable interactive panel data as it is: " << e.what();
            // As compact text: written back re-indented, a deeply nested value would grow with
            // every save.
            unreadable = json::rawValue(*specIt);
        }
    }

    QList<PanelButton> buttons;
    const auto buttonsIt = object.find("buttons");
    if (buttonsIt != object.end() && !buttonsIt->is_null()) {
        if (!buttonsIt->is_array()) {
            throw json::JsonError("\"buttons\" is not a list");
        }
        buttons.reserve(static_cast<qsizetype>(buttonsIt->size()));
        for (const Json& element : *buttonsIt) {
            buttons.append(PanelButton::fromJson(element));
        }
    }

    PanelDefinition panel(json::optionalString(object, "id"),
                          json::optionalString(object, "title").value_or(QStringLiteral("Untitled")),
                          json::optionalString(object, "accentHex"), std::move(buttons),
                          json::optionalString(object, "kind"), std::move(spec));
    panel.m_unreadableSpec = std::move(unreadable);
    return panel;
}

bool PanelDefinition::operator==(const PanelDefinition& other) const
{
    return m_id == other.m_id && m_title == other.m_title && m_accentHex == other.m_accentHex;
}

size_t qHash(const PanelDefinition& panel, size_t seed)
{
    using ::qHash;
    QtPrivate::QHashCombine combine;
    size_t h = seed;
    h = combine(h, qHash(panel.id()));
    h = combine(h, qHash(panel.title()));
    h = combine(h, panel.accentHex() ? qHash(*panel.accentHex()) : size_t(0x9e3779b9u));
    return h;
}

} // namespace qb
