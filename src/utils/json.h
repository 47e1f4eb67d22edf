#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace qb::json {

// Every file the system writes goes through this layer: record key order as given, two-space
// indent, reals always with a decimal point. Qt's own writer sorts keys, so it is not used.
using Json = nlohmann::ordered_json;

class JsonError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Strict: malformed JSON and invalid UTF-8 are errors, never silently replaced.
Json parse(const QByteArray& bytes);

// Two-space indent, no trailing newline unless asked for.
QByteArray dump(const Json& value, bool trailingNewline = false);

std::string toStd(const QString& text);
QString toQt(const std::string& text);

// Typed reads that tolerate a missing key; a present key of the wrong type is an error.
QString stringOr(const Json& object, const char* key, const QString& fallback = {});
double numberOr(const Json& object, const char* key, double fallback);
bool boolOr(const Json& object, const char* key, bool fallback);
// The same without a fallback: nothing for a missing or null key.
std::optional<QString> optionalString(const Json& object, const char* key);
std::optional<double> optionalNumber(const Json& object, const char* key);
// A missing or null key is an error too. Numbers of either JSON kind are read as reals.
QString requiredString(const Json& object, const char* key);
double requiredNumber(const Json& object, const char* key);

} // namespace qb::json
