#include "services/panels_file.h"

#include "utils/json_dom.h"
#include "utils/log.h"
#include "utils/uuid.h"

#include <simdjson.h>

#include <array>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace qb {

using json::Json;

namespace {

namespace dom = simdjson::dom;

Json parseArray(const QByteArray& bytes)
{
    Json value = json::parse(bytes);
    if (!value.is_array()) {
        throw json::JsonError(std::string("Expected a JSON array, got ") + value.type_name());
    }
    return value;
}

// --- the fast road: a validating parse into a flat document, read straight into the records ---
//
// The general reader (json::parse) builds a tree of values that is then read key by key; for a
// file of thousands of panels that is most of the load. This road reads the same JSON with
// simdjson (strict UTF-8, the same nesting limit) and takes each record's members from it in one
// pass. Whatever it does not accept, the general reader reads instead, so that every verdict and
// every error on unusual input (a byte order mark, whole numbers beyond 64 bits, NUL bytes, deep
// nesting) stays that reader's.

std::string_view textOf(dom::element value)
{
    return value.get_string().value_unsafe();
}

QString toQt(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool present(const dom::element* value)
{
    return value && !value->is_null();
}

[[noreturn]] void fail(const char* key, const char* what)
{
    throw json::JsonError(std::string("\"") + key + "\" " + what);
}

// The typed reads of json::optionalString and its kin, on a member that may be absent.
std::optional<QString> optionalString(const dom::element* value, const char* key)
{
    if (!present(value)) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        fail(key, "is not a string");
    }
    return toQt(textOf(*value));
}

QString requiredString(const dom::element* value, const char* key)
{
    if (!present(value)) {
        fail(key, "is missing");
    }
    return *optionalString(value, key);
}

double numberOf(dom::element value, const char* key)
{
    switch (value.type()) {
    case dom::element_type::INT64:
        return static_cast<double>(value.get_int64().value_unsafe());
    case dom::element_type::UINT64:
        return static_cast<double>(value.get_uint64().value_unsafe());
    case dom::element_type::DOUBLE:
        return value.get_double().value_unsafe();
    default:
        fail(key, "is not a number");
    }
}

std::optional<double> optionalNumber(const dom::element* value, const char* key)
{
    if (!present(value)) {
        return std::nullopt;
    }
    return numberOf(*value, key);
}

double requiredNumber(const dom::element* value, const char* key)
{
    if (!present(value)) {
        fail(key, "is missing");
    }
    return numberOf(*value, key);
}

// The members of an object under the names a record reads. A key given twice counts with its
// last value, as in the general reader.
template <std::size_t N> struct Members
{
    Members(dom::object object, const std::array<std::string_view, N>& names)
    {
        // Files written by this program list the members in this order: the next name is tried first.
        std::size_t next = 0;
        for (const dom::key_value_pair member : object) {
            std::size_t i = next < N && member.key == names[next] ? next : N;
            for (std::size_t k = 0; i == N && k < N; ++k) {
                if (member.key == names[k]) {
                    i = k;
                }
            }
            if (i < N) {
                values[i] = member.value;
                found[i] = true;
                next = i + 1;
            }
        }
    }

    const dom::element* operator[](std::size_t i) const { return found[i] ? &values[i] : nullptr; }

    std::array<dom::element, N> values{};
    std::array<bool, N> found{};
};

constexpr std::array<std::string_view, 12> kButtonNames = {
    "id",    "label",  "output",   "imagePath",    "x",        "y",
    "width", "height", "colorHex", "textColorHex", "fontSize", "cornerRadius"};

// With fresh ids the members "id" are passed over, whatever they hold: the records draw new ones.
enum class Ids
{
    kept,
    fresh
};

PanelButton readButton(dom::element value, Ids ids)
{
    dom::object object;
    if (value.get_object().get(object) != simdjson::SUCCESS) {
        throw json::JsonError("a button is not a JSON object");
    }
    const Members<12> m(object, kButtonNames);
    return PanelButton(ids == Ids::fresh ? std::nullopt : optionalString(m[0], "id"),
                       requiredString(m[1], "label"), optionalString(m[2], "output"),
                       requiredNumber(m[4], "x"), requiredNumber(m[5], "y"), requiredNumber(m[6], "width"),
                       requiredNumber(m[7], "height"), optionalString(m[3], "imagePath"),
                       optionalString(m[8], "colorHex"), optionalString(m[9], "textColorHex"),
                       optionalNumber(m[10], "fontSize"), optionalNumber(m[11], "cornerRadius"));
}

constexpr std::array<std::string_view, 6> kPanelNames = {"id",      "title", "accentHex",
                                                         "buttons", "kind",  "interactiveSpec"};

PanelDefinition readPanel(dom::object object, Ids ids = Ids::kept)
{
    const Members<6> m(object, kPanelNames);
    QList<PanelButton> buttons;
    if (present(m[3])) {
        dom::array list;
        if (m[3]->get_array().get(list) != simdjson::SUCCESS) {
            throw json::JsonError("\"buttons\" is not a list");
        }
        buttons.reserve(static_cast<qsizetype>(list.size()));
        for (const dom::element element : list) {
            buttons.append(readButton(element, ids));
        }
    }
    const std::optional<json::DomValue> spec =
        m[5] ? std::optional<json::DomValue>(json::DomValue(*m[5])) : std::nullopt;
    return PanelDefinition::fromMembers(ids == Ids::fresh ? std::nullopt : optionalString(m[0], "id"),
                                        optionalString(m[1], "title"), optionalString(m[2], "accentHex"),
                                        std::move(buttons), optionalString(m[4], "kind"),
                                        spec ? &*spec : nullptr);
}

// The general reader's names of the kinds of values.
const char* typeName(dom::element value)
{
    switch (value.type()) {
    case dom::element_type::ARRAY:
        return "array";
    case dom::element_type::OBJECT:
        return "object";
    case dom::element_type::STRING:
        return "string";
    case dom::element_type::BOOL:
        return "boolean";
    case dom::element_type::NULL_VALUE:
        return "null";
    default:
        return "number";
    }
}

void skipEntry(PanelsFile::Contents& contents, const char* what)
{
    qbWarning(lcServices) << "Skipping unreadable panel entry: " << what;
    ++contents.skippedCount;
}

std::optional<PanelsFile::Contents> decodeFast(const QByteArray& bytes)
{
    const json::DomDocument document(bytes);
    const std::optional<json::DomValue>& root = document.root();
    std::optional<PanelsFile::Contents> result;
    dom::array array;
    if (root && root->element().get_array().get(array) == simdjson::SUCCESS) {
        PanelsFile::Contents& contents = result.emplace();
        contents.elementCount = static_cast<int>(array.size());
        contents.panels.reserve(contents.elementCount);
        for (const dom::element element : array) {
            dom::object object;
            if (element.get_object().get(object) != simdjson::SUCCESS) {
                skipEntry(contents, (std::string("a panel entry is ") + typeName(element)).c_str());
                continue;
            }
            try {
                contents.panels.append(readPanel(object));
            } catch (const std::exception& e) {
                skipEntry(contents, e.what());
            }
        }
    }
    return result;
}

std::optional<QList<Json>> decodeObjectsFast(const QByteArray& bytes)
{
    const json::DomDocument document(bytes);
    const std::optional<json::DomValue>& root = document.root();
    std::optional<QList<Json>> result;
    dom::array array;
    if (root && root->element().get_array().get(array) == simdjson::SUCCESS) {
        QList<Json>& objects = result.emplace();
        for (const dom::element element : array) {
            if (element.is_object()) {
                objects.append(json::DomValue(element).toJson());
            }
        }
    }
    return result;
}

std::optional<QList<PanelDefinition>> decodePanelObjectsFast(const QByteArray& bytes, Ids ids)
{
    const json::DomDocument document(bytes);
    if (!document.root()) {
        return std::nullopt;
    }
    const dom::element root = document.root()->element();
    QList<PanelDefinition> panels;
    if (root.is_object()) {
        panels.append(readPanel(root.get_object().value_unsafe(), ids));
    } else if (root.is_array()) {
        const dom::array array = root.get_array().value_unsafe();
        panels.reserve(static_cast<qsizetype>(array.size()));
        for (const dom::element element : array) {
            if (element.is_object()) {
                panels.append(readPanel(element.get_object().value_unsafe(), ids));
            }
        }
    }
    return panels;
}

// The general road's fresh ids: new ones written over the file's before the panel is read.
Json withFreshIds(Json panel)
{
    panel["id"] = json::toStd(newUuid());
    if (panel.contains("buttons") && panel["buttons"].is_array()) {
        for (Json& button : panel["buttons"]) {
            if (button.is_object()) {
                button["id"] = json::toStd(newUuid());
            }
        }
    }
    return panel;
}

QList<PanelDefinition> decodePanelObjectsGenerally(const QByteArray& bytes, Ids ids)
{
    Json root = json::parse(bytes);
    QList<Json> objects;
    if (root.is_object()) {
        objects.append(std::move(root));
    } else if (root.is_array()) {
        for (Json& element : root) {
            if (element.is_object()) {
                objects.append(std::move(element));
            }
        }
    }
    QList<PanelDefinition> panels;
    panels.reserve(objects.size());
    for (Json& object : objects) {
        // Let go once read, so that the file's tree shrinks while the panels grow.
        Json taken = std::exchange(object, Json());
        panels.append(PanelDefinition::fromJson(ids == Ids::fresh ? withFreshIds(std::move(taken)) : taken));
    }
    return panels;
}

// About what a panel of twenty buttons takes, so that the buffer is rarely grown.
constexpr qsizetype kBytesPerButton = 400;
constexpr qsizetype kBytesPerPanel = 200;
// About what a finding with no answers of its own takes, written at its depth.
constexpr qsizetype kBytesPerItem = 450;

QByteArray writeArray(json::Writer& writer, const QList<PanelDefinition>& panels)
{
    writer.beginArray();
    for (const PanelDefinition& panel : panels) {
        panel.write(writer);
    }
    writer.endArray();
    return writer.take();
}

} // namespace

qsizetype PanelsFile::expectedSize(const PanelDefinition& panel)
{
    qsizetype expected = kBytesPerPanel + kBytesPerButton * panel.buttons().size();
    if (const std::optional<InteractivePanelSpec>& spec = panel.interactiveSpec()) {
        expected += kBytesPerItem * spec->items.size();
    }
    return expected;
}

QByteArray PanelsFile::encode(const QList<PanelDefinition>& panels)
{
    qsizetype expected = 16;
    for (const PanelDefinition& panel : panels) {
        expected += expectedSize(panel);
    }
    json::Writer writer(2, expected);
    return writeArray(writer, panels);
}

void PanelsFile::encode(const QList<PanelDefinition>& panels, const json::Writer::Sink& sink,
                        qsizetype pieceSize)
{
    json::Writer writer(2, sink, pieceSize);
    writeArray(writer, panels);
}

PanelsFile::Contents PanelsFile::decode(const QByteArray& bytes)
{
    if (std::optional<Contents> fast = decodeFast(bytes)) {
        return std::move(*fast);
    }
    const Json array = parseArray(bytes);
    Contents contents;
    contents.elementCount = static_cast<int>(array.size());
    for (const Json& element : array) {
        try {
            if (!element.is_object()) {
                throw json::JsonError(std::string("a panel entry is ") + element.type_name());
            }
            contents.panels.append(PanelDefinition::fromJson(element));
        } catch (const std::exception& e) {
            skipEntry(contents, e.what());
        }
    }
    return contents;
}

QList<Json> PanelsFile::decodeObjects(const QByteArray& bytes)
{
    if (std::optional<QList<Json>> fast = decodeObjectsFast(bytes)) {
        return std::move(*fast);
    }
    const Json array = parseArray(bytes);
    QList<Json> objects;
    for (const Json& element : array) {
        if (element.is_object()) {
            objects.append(element);
        }
    }
    return objects;
}

QList<PanelDefinition> PanelsFile::decodePanelObjects(const QByteArray& bytes, bool freshIds)
{
    const Ids ids = freshIds ? Ids::fresh : Ids::kept;
    if (std::optional<QList<PanelDefinition>> fast = decodePanelObjectsFast(bytes, ids)) {
        return std::move(*fast);
    }
    return decodePanelObjectsGenerally(bytes, ids);
}

} // namespace qb
