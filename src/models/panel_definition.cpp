/*
 * Builds, copies, compares, hashes and converts panels to and from JSON. Both writers go through
 * the putMembers template, so the JSON value made with ObjectBuilder and the stream sent to a
 * Writer get the same members in the same order. fromJson and both fromMembers overloads lead into
 * fromMembersWith. Its readSpec step either reads the assessment or keeps that JSON as compact raw
 * text in m_unreadableSpec, and a later save writes the raw text back. copyWith carries the kept
 * JSON over unless a new assessment replaces it.
 */
#include "models/panel_definition.h"
#include "utils/json.h"

#include "models/color_string.h"
#include "utils/json_dom.h"
#include "utils/json_view.h"
#include "utils/log.h"
#include "utils/uuid.h"

#include <QHashFunctions>

#include <type_traits>

namespace qb {

using json::Json;

// A given id is moved in, and only an absent one calls newUuid, so each default-built panel gets
// its own id. The other arguments are stored without any checks.
PanelDefinition::PanelDefinition(std::optional<QString> id, QString title, std::optional<QString> accentHex,
                                 QList<PanelButton> buttons, std::optional<QString> kind,
                                 std::optional<InteractivePanelSpec> interactiveSpec)
    : m_id(id ? std::move(*id) : newUuid()), m_title(std::move(title)), m_accentHex(std::move(accentHex)),
      m_buttons(std::move(buttons)), m_kind(std::move(kind)), m_interactiveSpec(std::move(interactiveSpec))
{}

QColor PanelDefinition::accentColor() const
{
    // An absent accent and one that parseColorString rejects both leave parsed empty, so both fall
    // back to the same fixed colour.
    const std::optional<QColor> parsed = m_accentHex ? parseColorString(*m_accentHex) : std::nullopt;
    return parsed.value_or(QColor::fromRgba(0xFF2196F3));
}

PanelDefinition PanelDefinition::copyWith(const PanelDefinitionChanges& c) const
{
    // Each set change wins over the current value, and an empty optional means keep. This is why
    // an empty accentHex or interactiveSpec cannot clear the field. m_kind is passed in unchanged.
    PanelDefinition copy(c.id.value_or(m_id), c.title.value_or(m_title),
                         c.accentHex ? c.accentHex : m_accentHex, c.buttons.value_or(m_buttons), m_kind,
                         c.interactiveSpec ? c.interactiveSpec : m_interactiveSpec);
    // The constructor leaves m_unreadableSpec null, so with a new assessment the copy drops the
    // kept raw JSON and holds only the readable spec.
    if (!c.interactiveSpec) {
        copy.m_unreadableSpec = m_unreadableSpec;
    }
    return copy;
}

namespace {

// ObjectBuilder form: builds the whole array as a Json value first, with one reserved slot per
// button, then adds it as the "buttons" member.
void putButtons(json::ObjectBuilder& out, const QList<PanelButton>& buttons)
{
    Json list = Json::array();
    list.get_ref<Json::array_t&>().reserve(static_cast<size_t>(buttons.size()));
    for (const PanelButton& button : buttons) {
        list.push_back(button.toJson());
    }
    out.member("buttons", std::move(list));
}

// Writer form: streams each button straight into an array under "buttons" without building a
// value. Overload resolution in putMembers picks this form or the one above by Out.
void putButtons(json::Writer& out, const QList<PanelButton>& buttons)
{
    out.key("buttons");
    out.beginArray();
    for (const PanelButton& button : buttons) {
        button.write(out);
    }
    out.endArray();
}

} // namespace

// The members in file order, for both the value and the streamed form.
template <typename Out> void PanelDefinition::putMembers(Out& out) const
{
    // id, title, accentHex and buttons are always put. kind and the assessment are put only when
    // present.
    out.member("id", m_id);
    out.member("title", m_title);
    out.member("accentHex", m_accentHex);
    putButtons(out, m_buttons);
    if (m_kind) {
        out.member("kind", *m_kind);
    }
    if (m_interactiveSpec) {
        // A Writer streams the spec itself after its key, but the builder needs a finished value,
        // so toJson is called.
        if constexpr (std::is_same_v<Out, json::Writer>) {
            out.key("interactiveSpec");
            m_interactiveSpec->write(out);
        } else {
            out.member("interactiveSpec", m_interactiveSpec->toJson());
        }
    } else if (m_unreadableSpec) {
        out.member("interactiveSpec", *m_unreadableSpec);
    }
}

Json PanelDefinition::toJson() const
{
    Json j = Json::object();
    // 6 is the largest number of members putMembers can add.
    json::ObjectBuilder builder(j, 6);
    putMembers(builder);
    return j;
}

void PanelDefinition::write(json::Writer& writer) const
{
    writer.beginObject();
    putMembers(writer);
    writer.endObject();
}

namespace {

// The assessment of a panel, or the JSON of one this build cannot read, kept as it is.
struct ReadSpec
{
    // At most one of the two is set. Both stay empty when there was no value or the value was JSON
    // null.
    std::optional<InteractivePanelSpec> spec;
    std::optional<Json> unreadable;
};

// A null pointer or JSON null means no assessment. A non-object, or any exception thrown by read,
// is logged and the value is kept instead, so a bad assessment never makes the panel itself
// unreadable.
template <typename V, typename Read> ReadSpec readSpec(const V* value, Read read)
{
    ReadSpec out;
    if (value && !value->isNull()) {
        try {
            if (!value->isObject()) {
                throw json::JsonError("\"interactiveSpec\" is not an object");
            }
            out.spec = read(*value);
        } catch (const std::exception& e) {
            qbWarning(lcModels) << "Keeping unreadable interactive panel data as it is: " << logText(e);
            // As compact text: written back re-indented, a deeply nested value would grow with
            // every save.
            out.unreadable = json::rawValue(value->toJson());
        }
    }
    return out;
}

} // namespace

template <typename V, typename Read>
PanelDefinition PanelDefinition::fromMembersWith(std::optional<QString> id, std::optional<QString> title,
                                                 std::optional<QString> accentHex, QList<PanelButton> buttons,
                                                 std::optional<QString> kind, const V* interactiveSpec,
                                                 Read read)
{
    ReadSpec spec = readSpec(interactiveSpec, read);
    // An absent title becomes "Untitled", and an absent id gets a fresh UUID in the constructor.
    PanelDefinition panel(std::move(id), title ? std::move(*title) : QStringLiteral("Untitled"),
                          std::move(accentHex), std::move(buttons), std::move(kind), std::move(spec.spec));
    if (spec.unreadable) {
        // A pointer to const, so every copy of the panel shares the one kept value.
        panel.m_unreadableSpec = std::make_shared<const json::Json>(std::move(*spec.unreadable));
    }
    return panel;
}

PanelDefinition PanelDefinition::fromMembers(std::optional<QString> id, std::optional<QString> title,
                                             std::optional<QString> accentHex, QList<PanelButton> buttons,
                                             std::optional<QString> kind, const Json* interactiveSpec)
{
    // Wraps the Json in a JsonRef so that readSpec can call isNull, isObject and toJson on it the
    // same way as on a DomValue. The read lambda unwraps it again.
    const std::optional<json::JsonRef> spec =
        interactiveSpec ? std::optional<json::JsonRef>(json::JsonRef(*interactiveSpec)) : std::nullopt;
    return fromMembersWith(std::move(id), std::move(title), std::move(accentHex), std::move(buttons),
                           std::move(kind), spec ? &*spec : nullptr,
                           [](const json::JsonRef& v) { return InteractivePanelSpec::fromJson(v.value()); });
}

PanelDefinition PanelDefinition::fromMembers(std::optional<QString> id, std::optional<QString> title,
                                             std::optional<QString> accentHex, QList<PanelButton> buttons,
                                             std::optional<QString> kind,
                                             const json::DomValue* interactiveSpec)
{
    // A DomValue already has the interface readSpec uses, so it is passed straight through.
    return fromMembersWith(std::move(id), std::move(title), std::move(accentHex), std::move(buttons),
                           std::move(kind), interactiveSpec,
                           [](const json::DomValue& v) { return InteractivePanelSpec::fromDom(v); });
}

PanelDefinition PanelDefinition::fromJson(const Json& object)
{
    // A non-object throws here. A missing or null "buttons" gives an empty list, and a non-array
    // throws. Nothing here catches exceptions from PanelButton::fromJson, unlike the assessment.
    if (!object.is_object()) {
        throw json::JsonError("a panel is not a JSON object");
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

    const auto specIt = object.find("interactiveSpec");
    // An "interactiveSpec" member that is present, even as null, passes its address, and a missing
    // one passes nullptr. Both null and missing end as no assessment.
    return fromMembers(json::optionalString(object, "id"), json::optionalString(object, "title"),
                       json::optionalString(object, "accentHex"), std::move(buttons),
                       json::optionalString(object, "kind"), specIt != object.end() ? &*specIt : nullptr);
}

bool PanelDefinition::operator==(const PanelDefinition& other) const
{
    // Buttons, kind and the assessment are not compared. qHash uses the same three fields, so
    // equal panels hash equally.
    return m_id == other.m_id && m_title == other.m_title && m_accentHex == other.m_accentHex;
}

size_t qHash(const PanelDefinition& panel, size_t seed)
{
    using ::qHash;
    QtPrivate::QHashCombine combine;
    size_t h = seed;
    h = combine(h, qHash(panel.id()));
    h = combine(h, qHash(panel.title()));
    // An absent accent adds a fixed constant in place of a string hash.
    h = combine(h, panel.accentHex() ? qHash(*panel.accentHex()) : size_t(0x9e3779b9u));
    return h;
}

} // namespace qb
