#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "utils/json_fwd.h"

#include <nlohmann/json.hpp>

namespace qb::json {

// The deepest nesting of arrays and objects any reader accepts (the outermost value is level 1).
// A panel file needs about ten levels; deeper input is refused as unreadable, which also bounds
// every walk over a parsed value (copies, comparisons) that recurses.
inline constexpr int kMaxNestingDepth = 256;

// The library's error without the excerpt of the input it quotes: for a parse error its position
// (line, column and byte offset) and its kind ("parse error at line 3, column 14 (byte 52): syntax
// error while parsing object - invalid literal").
std::string errorText(const nlohmann::json::exception& error);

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

// Writes JSON as it goes, in exactly the form of dump() (indent 2) or dumpCompact() (indent 0), so
// that a large file is written straight from its records without building a value first. Members
// and elements come out in the order of the calls; a container left empty is written "{}" or "[]".
// Strings must be valid: an invalid UTF-8 text throws JsonError, as dump() does.
class Writer
{
public:
    // Takes the text in pieces, in order.
    using Sink = std::function<void(std::string_view piece)>;

    explicit Writer(int indent = 2, qsizetype expectedSize = 0);
    // Hands the text to sink in pieces of at most about pieceSize bytes as it is written, instead
    // of keeping it whole; take() then hands over the rest and returns nothing.
    Writer(int indent, Sink sink, qsizetype pieceSize);
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // Inside an object: the next value's key.
    void key(std::string_view name);

    void null();
    void boolean(bool value);
    void integer(long long value);
    void real(double value);
    void string(const QString& text);
    void string(std::string_view utf8);
    // Any value, indented from where it stands; a raw value as its text.
    void value(const Json& value);

    // A key and its value in one call; an absent optional is written as null.
    void member(std::string_view name, const QString& text);
    void member(std::string_view name, const std::optional<QString>& text);
    void member(std::string_view name, double number);
    void member(std::string_view name, const std::optional<double>& number);
    void member(std::string_view name, const Json& json);

    // The text written so far (with a sink: what is left of it, handed to the sink); the writer is
    // empty afterwards.
    QByteArray take(bool trailingNewline = false);

private:
    void beforeValue();
    void newline(std::size_t depth);
    // Where the next `bytes` bytes go; the caller writes them there and calls advance().
    char* room(std::size_t bytes)
    {
        if (m_size + static_cast<qsizetype>(bytes) > m_capacity) {
            grow(bytes);
        }
        return m_data + m_size;
    }
    void grow(std::size_t bytes);
    void put(char c)
    {
        *room(1) = c;
        ++m_size;
    }
    void put(std::string_view text);
    void putString(std::string_view utf8);
    void putString(const QString& text);
    void advance(const char* end) { m_size = static_cast<qsizetype>(end - m_data); }

    int m_indent;
    Sink m_sink;
    QByteArray m_buffer;
    // The buffer's bytes and size, kept apart so that no write asks the array whether it is shared.
    char* m_data = nullptr;
    qsizetype m_capacity = 0;
    qsizetype m_size = 0;
    // Per open container: whether it has an element yet.
    std::vector<bool> m_filled;
    bool m_afterKey = false;
};

// Fills an object member by member with the calls of Writer, so that a record lists its members
// once for both its value (toJson) and its streamed form.
class ObjectBuilder
{
public:
    explicit ObjectBuilder(Json& object, std::size_t members = 0);

    void member(std::string_view name, const QString& text);
    void member(std::string_view name, const std::optional<QString>& text);
    void member(std::string_view name, double number);
    void member(std::string_view name, const std::optional<double>& number);
    void member(std::string_view name, Json json);

private:
    Json& m_object;
};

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
