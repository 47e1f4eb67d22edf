#include "utils/json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace qb::json {

namespace {

// Raw values are binary values of this subtype: the JSON form has no binary values, so no parsed
// value can be taken for one.
constexpr std::uint64_t kRawSubtype = 0x71627277;

// Counts the nesting outside strings before the real parse, so that deep input is refused before
// anything is built; refuses NUL bytes too, which JSON text never holds. Exact for valid JSON; for invalid
// input it agrees with the parser up to the parser's first error, so nothing deeper than the limit is ever
// built.
void checkNesting(const char* p, const char* end)
{
    int depth = 0;
    bool inString = false;
    for (; p < end; ++p) {
        const char c = *p;
        if (c == '\0') {
            // The parser would take it for the end and ignore everything after it.
            throw JsonError("a NUL byte is not JSON");
        }
        if (inString) {
            if (c == '\\') {
                ++p;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > kMaxNestingDepth) {
                throw JsonError("JSON nested deeper than " + std::to_string(kMaxNestingDepth) + " levels");
            }
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
}

[[noreturn]] void invalidUtf8(std::size_t index)
{
    throw JsonError("invalid UTF-8 byte at index " + std::to_string(index));
}

// The length of the UTF-8 sequence at text[i], checked by the rules of RFC 3629 (no overlong
// forms, no surrogates, nothing above U+10FFFF).
std::size_t utf8SequenceLength(const std::string& text, std::size_t i)
{
    const auto byte = [&](std::size_t k) {
        return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u;
    };
    const unsigned b0 = byte(i);
    const auto cont = [&](std::size_t k, unsigned lo, unsigned hi) {
        const unsigned b = byte(k);
        if (k >= text.size() || b < lo || b > hi) {
            invalidUtf8(k);
        }
    };
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        cont(i + 1, 0x80, 0xBF);
        return 2;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        cont(i + 1, b0 == 0xE0 ? 0xA0 : 0x80, b0 == 0xED ? 0x9F : 0xBF);
        cont(i + 2, 0x80, 0xBF);
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        cont(i + 1, b0 == 0xF0 ? 0x90 : 0x80, b0 == 0xF4 ? 0x8F : 0xBF);
        cont(i + 2, 0x80, 0xBF);
        cont(i + 3, 0x80, 0xBF);
        return 4;
    }
    invalidUtf8(i);
}

// Standard JSON escaping: quotation mark, backslash and control characters; everything else as
// UTF-8, which must be valid.
void writeString(std::string& out, const std::string& text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t runStart = 0;
    std::size_t i = 0;
    const auto flush = [&] {
        out.append(text, runStart, i - runStart);
    };
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            i += utf8SequenceLength(text, i);
            continue;
        }
        if (c >= 0x20 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        flush();
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xF]);
            break;
        }
        ++i;
        runStart = i;
    }
    flush();
    out.push_back('"');
}

void writeReal(std::string& out, double value)
{
    if (!std::isfinite(value)) {
        // JSON has no form for these.
        out += "null";
        return;
    }
    std::array<char, 400> buffer{};
    char* end = nullptr;
    if (std::fabs(value) >= 1e15) {
        // The shortest form switches to an exponent here ("1e+15"); written out in full the
        // number keeps the decimal point every other real has.
        end =
            std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed).ptr;
        if (std::find(buffer.data(), end, '.') == end) {
            *end++ = '.';
            *end++ = '0';
        }
    } else {
        // The shortest form that reads back the same, with ".0" on whole numbers.
        end = nlohmann::detail::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    }
    out.append(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
}

template <typename Integer> void writeInteger(std::string& out, Integer value)
{
    std::array<char, 24> buffer{};
    const char* end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
    out.append(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
}

void writeScalar(std::string& out, const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        out += "null";
        break;
    case Json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        break;
    case Json::value_t::number_integer:
        writeInteger(out, value.get<Json::number_integer_t>());
        break;
    case Json::value_t::number_unsigned:
        writeInteger(out, value.get<Json::number_unsigned_t>());
        break;
    case Json::value_t::number_float:
        writeReal(out, value.get<double>());
        break;
    case Json::value_t::string:
        writeString(out, value.get_ref<const std::string&>());
        break;
    case Json::value_t::binary: {
        if (!isRawValue(value)) {
            throw JsonError("a binary value has no JSON form");
        }
        const auto& bytes = value.get_binary();
        out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        break;
    }
    default:
        throw JsonError("a discarded value has no JSON form");
    }
}

// Writes with an explicit stack: a value of any depth (one built in code, or a raw value's
// parse) never grows the call stack.
std::string write(const Json& root, int indent)
{
    struct Frame
    {
        const Json* container;
        std::size_t next;
    };
    std::string out;
    std::vector<Frame> stack;
    const auto newline = [&](std::size_t depth) {
        if (indent > 0) {
            out.push_back('\n');
            out.append(depth * static_cast<std::size_t>(indent), ' ');
        }
    };
    const auto open = [&](const Json& value) {
        if (value.is_object() || value.is_array()) {
            if (value.empty()) {
                out += value.is_object() ? "{}" : "[]";
            } else {
                out.push_back(value.is_object() ? '{' : '[');
                stack.push_back({&value, 0});
            }
        } else {
            writeScalar(out, value);
        }
    };
    open(root);
    while (!stack.empty()) {
        const Json& container = *stack.back().container;
        const std::size_t index = stack.back().next;
        if (index == container.size()) {
            stack.pop_back();
            newline(stack.size());
            out.push_back(container.is_object() ? '}' : ']');
            continue;
        }
        ++stack.back().next;
        if (index > 0) {
            out.push_back(',');
        }
        newline(stack.size());
        if (container.is_object()) {
            const auto& member =
                *(container.get_ref<const Json::object_t&>().begin() + static_cast<std::ptrdiff_t>(index));
            writeString(out, member.first);
            out += indent > 0 ? ": " : ":";
            open(member.second);
        } else {
            open(container.get_ref<const Json::array_t&>()[index]);
        }
    }
    return out;
}

QByteArray toBytes(const std::string& text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

Json parse(const QByteArray& bytes)
{
    checkNesting(bytes.constData(), bytes.constData() + bytes.size());
    try {
        return Json::parse(bytes.constData(), bytes.constData() + bytes.size());
    } catch (const Json::exception& e) {
        throw JsonError(e.what());
    }
}

QByteArray dump(const Json& value, bool trailingNewline)
{
    std::string text = write(value, 2);
    if (trailingNewline) {
        text.push_back('\n');
    }
    return toBytes(text);
}

QByteArray dumpCompact(const Json& value)
{
    return toBytes(write(value, 0));
}

Json rawValue(const Json& value)
{
    if (isRawValue(value)) {
        return value;
    }
    const std::string text = write(value, 0);
    return Json::binary(Json::binary_t::container_type(text.begin(), text.end()), kRawSubtype);
}

bool isRawValue(const Json& value)
{
    return value.is_binary() && value.get_binary().has_subtype() &&
           value.get_binary().subtype() == kRawSubtype;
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
