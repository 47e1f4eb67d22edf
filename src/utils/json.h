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

// The deepest nesting of arrays and objects any reader accepts (the outermost value is level 1).
// A panel file needs about ten levels; deeper input is refused as unreadable, which also bounds
// every walk over a parsed value (copies, comparisons) that recurses.
inline constexpr int kMaxNestingDepth = 256;

class JsonError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Strict: malformed JSON, invalid UTF-8 and nesting deeper than kMaxNestingDepth are errors,
// never silently replaced.
Json parse(const QByteArray& bytes);

// Two-space indent, no trailing newline unless asked for. Reals always carry a fractional part,
// whole ones of 10^15 and above too ("1000000000000000.0"), so that they read back as reals.
// Does not recurse, whatever the depth of the value.
QByteArray dump(const Json& value, bool trailingNewline = false);
// The same on one line, without spaces.
QByteArray dumpCompact(const Json& value);

// A value held as its compact text and written back as that text, never re-indented: data that
// is kept without being understood then keeps its size from one save to the next, however deep
// it is. Only this layer's writers know the form; the value compares equal to another raw value
// of the same text.
Json rawValue(const Json& value);
bool isRawValue(const Json& value);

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
