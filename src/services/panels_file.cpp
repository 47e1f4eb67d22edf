#include "services/panels_file.h"

#include "utils/log.h"

namespace qb {

using json::Json;

namespace {

Json parseArray(const QByteArray& bytes)
{
    Json value = json::parse(bytes);
    if (!value.is_array()) {
        throw json::JsonError(std::string("Expected a JSON array, got ") + value.type_name());
    }
    return value;
}

} // namespace

QByteArray PanelsFile::encode(const QList<PanelDefinition>& panels)
{
    Json array = Json::array();
    array.get_ref<Json::array_t&>().reserve(static_cast<size_t>(panels.size()));
    for (const PanelDefinition& panel : panels) {
        array.push_back(panel.toJson());
    }
    return json::dump(array);
}

PanelsFile::Contents PanelsFile::decode(const QByteArray& bytes)
{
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
            qbWarning(lcServices) << "Skipping unreadable panel entry: " << e.what();
            ++contents.skippedCount;
        }
    }
    return contents;
}

QList<Json> PanelsFile::decodeObjects(const QByteArray& bytes)
{
    const Json array = parseArray(bytes);
    QList<Json> objects;
    for (const Json& element : array) {
        if (element.is_object()) {
            objects.append(element);
        }
    }
    return objects;
}

} // namespace qb
