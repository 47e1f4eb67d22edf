#include "utils/json.h"

namespace qb::json {

Json parse(const QByteArray& bytes)
{
    try {
        return Json::parse(bytes.constData(), bytes.constData() + bytes.size());
    } catch (const Json::exception& e) {
        throw JsonError(e.what());
    }
}

QByteArray dump(const Json& value, bool trailingNewline)
{
    std::string text;
    try {
        text = value.dump(2, ' ', false, Json::error_handler_t::strict);
    } catch (const Json::exception& e) {
        throw JsonError(e.what());
    }
    if (trailingNewline) {
        text.push_back('\n');
    }
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toStd(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

QString toQt(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

namespace {
const Json* member(const Json& object, const char* key)
{
    if (!object.is_object()) {
        return nullptr;
    }
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}
} // namespace

QString stringOr(const Json& object, const char* key, const QString& fallback)
{
    const Json* v = member(object, key);
    if (!v) {
        return fallback;
    }
    if (!v->is_string()) {
        throw JsonError(std::string("\"") + key + "\" is not a string");
    }
    return toQt(v->get_ref<const std::string&>());
}

double numberOr(const Json& object, const char* key, double fallback)
{
    const Json* v = member(object, key);
    if (!v) {
        return fallback;
    }
    if (!v->is_number()) {
        throw JsonError(std::string("\"") + key + "\" is not a number");
    }
    return v->get<double>();
}

bool boolOr(const Json& object, const char* key, bool fallback)
{
    const Json* v = member(object, key);
    if (!v) {
        return fallback;
    }
    if (!v->is_boolean()) {
        throw JsonError(std::string("\"") + key + "\" is not a boolean");
    }
    return v->get<bool>();
}

std::optional<QString> optionalString(const Json& object, const char* key)
{
    if (!member(object, key)) {
        return std::nullopt;
    }
    return stringOr(object, key);
}

std::optional<double> optionalNumber(const Json& object, const char* key)
{
    if (!member(object, key)) {
        return std::nullopt;
    }
    return numberOr(object, key, 0);
}

QString requiredString(const Json& object, const char* key)
{
    if (!member(object, key)) {
        throw JsonError(std::string("\"") + key + "\" is missing");
    }
    return stringOr(object, key);
}

double requiredNumber(const Json& object, const char* key)
{
    if (!member(object, key)) {
        throw JsonError(std::string("\"") + key + "\" is missing");
    }
    return numberOr(object, key, 0);
}

} // namespace qb::json
