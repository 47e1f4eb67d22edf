#include "utils/json.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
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
std::size_t utf8SequenceLength(std::string_view text, std::size_t i)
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

constexpr char kHex[] = "0123456789abcdef";

// Standard JSON escaping of one ASCII character: quotation mark, backslash and control characters.
// Returns the end of what it wrote.
char* putEscaped(char* out, unsigned c)
{
    *out++ = '\\';
    switch (c) {
    case '"':
        *out++ = '"';
        break;
    case '\\':
        *out++ = '\\';
        break;
    case '\b':
        *out++ = 'b';
        break;
    case '\f':
        *out++ = 'f';
        break;
    case '\n':
        *out++ = 'n';
        break;
    case '\r':
        *out++ = 'r';
        break;
    case '\t':
        *out++ = 't';
        break;
    default:
        *out++ = 'u';
        *out++ = '0';
        *out++ = '0';
        *out++ = kHex[c >> 4];
        *out++ = kHex[c & 0xF];
        break;
    }
    return out;
}

// An ASCII character written as it is.
constexpr bool isPlainAscii(unsigned c)
{
    return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

// Whether every character in a word of 8-bit (UTF-8 bytes) or 16-bit (UTF-16 units) lanes is
// isPlainAscii, tested on the whole word at once.
template <typename Lane> constexpr bool allPlainAscii(std::uint64_t word)
{
    constexpr std::uint64_t ones = ~std::uint64_t(0) / std::numeric_limits<Lane>::max();
    constexpr std::uint64_t highs = ones << (8 * sizeof(Lane) - 1);
    if ((word & (ones * (std::numeric_limits<Lane>::max() & ~Lane(0x7F)))) != 0) {
        return false;
    }
    // Every lane is below 0x80 now, so no borrow crosses from one lane into the next unless a
    // lane below it already set its own high bit: a lane's high bit is set after the subtraction
    // when it was below the subtrahend, or (after the exclusive or) when it equalled the character.
    const auto below = [](std::uint64_t x, std::uint64_t n) {
        return ((x - n * ones) & highs) != 0;
    };
    const auto has = [&](std::uint64_t x, std::uint64_t c) {
        return below(x ^ (c * ones), 1);
    };
    return !below(word, 0x20) && !has(word, '"') && !has(word, '\\');
}

inline char* putAscii(char* out, unsigned c)
{
    if (c >= 0x20 && c != '"' && c != '\\') {
        *out++ = static_cast<char>(c);
        return out;
    }
    return putEscaped(out, c);
}

// The shortest form that reads back the same, with ".0" on whole numbers; whole numbers of 10^15
// and above written out in full (the shortest form would switch to an exponent, "1e+15") with the
// decimal point every other real has. Needs 400 bytes of room.
char* putReal(char* out, double value)
{
    if (!std::isfinite(value)) {
        // JSON has no form for these.
        for (const char c : std::string_view("null")) {
            *out++ = c;
        }
        return out;
    }
    char* const end = out + 400;
    const double magnitude = std::fabs(value);
    if (magnitude < 1e15 && value == std::trunc(value) && !(value == 0 && std::signbit(value))) {
        // Whole numbers, most coordinates and sizes: the digits of the integer and ".0", which is
        // what the shortest form gives them too, without its digit generation.
        out = std::to_chars(out, end, static_cast<long long>(value)).ptr;
        *out++ = '.';
        *out++ = '0';
        return out;
    }
    if (magnitude >= 1e15) {
        char* const start = out;
        out = std::to_chars(out, end, value, std::chars_format::fixed).ptr;
        if (std::find(start, out, '.') == out) {
            *out++ = '.';
            *out++ = '0';
        }
        return out;
    }
    return nlohmann::detail::to_chars(out, end, value);
}

} // namespace

Writer::Writer(int indent, qsizetype expectedSize) : m_indent(indent)
{
    m_buffer.resize(std::max<qsizetype>(expectedSize, 256));
    m_data = m_buffer.data();
    m_capacity = m_buffer.size();
}

Writer::Writer(int indent, Sink sink, qsizetype pieceSize) : m_indent(indent), m_sink(std::move(sink))
{
    m_buffer.resize(std::max<qsizetype>(pieceSize, 256));
    m_data = m_buffer.data();
    m_capacity = m_buffer.size();
}

void Writer::grow(std::size_t bytes)
{
    if (m_sink && m_size > 0) {
        // Only what was written before this call goes: the caller writes into the room it gets.
        m_sink(std::string_view(m_data, static_cast<std::size_t>(m_size)));
        m_size = 0;
        if (static_cast<qsizetype>(bytes) <= m_capacity) {
            return;
        }
    }
    const auto needed = m_size + static_cast<qsizetype>(bytes);
    // Grown by half again: a file a little larger than its estimate copies once.
    m_buffer.resize(std::max(needed, m_buffer.size() + m_buffer.size() / 2));
    m_data = m_buffer.data();
    m_capacity = m_buffer.size();
}

void Writer::put(std::string_view text)
{
    std::memcpy(room(text.size()), text.data(), text.size());
    m_size += static_cast<qsizetype>(text.size());
}

void Writer::newline(std::size_t depth)
{
    if (m_indent > 0) {
        const std::size_t spaces = depth * static_cast<std::size_t>(m_indent);
        // A copy of fixed size, which the compiler makes a few moves, for the usual depths.
        static constexpr char kLine[] = "\n                                                               ";
        if (spaces < sizeof kLine - 1) {
            char* out = room(sizeof kLine);
            std::memcpy(out, kLine, sizeof kLine);
            advance(out + 1 + spaces);
            return;
        }
        char* out = room(spaces + 1);
        *out++ = '\n';
        std::memset(out, ' ', spaces);
        advance(out + spaces);
    }
}

void Writer::beforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_filled.empty()) {
        return;
    }
    if (m_filled.back()) {
        put(',');
    }
    m_filled.back() = true;
    newline(m_filled.size());
}

void Writer::key(std::string_view name)
{
    beforeValue();
    putString(name);
    put(m_indent > 0 ? std::string_view(": ") : std::string_view(":"));
    m_afterKey = true;
}

void Writer::beginObject()
{
    beforeValue();
    put('{');
    m_filled.push_back(false);
}

void Writer::beginArray()
{
    beforeValue();
    put('[');
    m_filled.push_back(false);
}

void Writer::endObject()
{
    const bool filled = m_filled.back();
    m_filled.pop_back();
    if (filled) {
        newline(m_filled.size());
    }
    put('}');
}

void Writer::endArray()
{
    const bool filled = m_filled.back();
    m_filled.pop_back();
    if (filled) {
        newline(m_filled.size());
    }
    put(']');
}

void Writer::null()
{
    beforeValue();
    put("null");
}

void Writer::boolean(bool value)
{
    beforeValue();
    put(value ? std::string_view("true") : std::string_view("false"));
}

void Writer::integer(long long value)
{
    beforeValue();
    char* out = room(24);
    advance(std::to_chars(out, out + 24, value).ptr);
}

void Writer::real(double value)
{
    beforeValue();
    advance(putReal(room(400), value));
}

void Writer::string(std::string_view utf8)
{
    beforeValue();
    putString(utf8);
}

void Writer::string(const QString& text)
{
    beforeValue();
    putString(text);
}

void Writer::putString(std::string_view utf8)
{
    // At most six bytes per byte (\u00XX) and the quotation marks.
    char* out = room(utf8.size() * 6 + 2);
    *out++ = '"';
    std::size_t i = 0;
    while (i < utf8.size()) {
        // A run that needs neither escaping nor checking goes in one copy (keys are all such).
        std::size_t end = i;
        std::uint64_t eight = 0;
        while (end + 8 <= utf8.size() &&
               (std::memcpy(&eight, utf8.data() + end, sizeof eight), allPlainAscii<std::uint8_t>(eight))) {
            end += 8;
        }
        while (end < utf8.size() && isPlainAscii(static_cast<unsigned char>(utf8[end]))) {
            ++end;
        }
        std::memcpy(out, utf8.data() + i, end - i);
        out += end - i;
        i = end;
        if (i == utf8.size()) {
            break;
        }
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x80) {
            const std::size_t length = utf8SequenceLength(utf8, i);
            std::memcpy(out, utf8.data() + i, length);
            out += length;
            i += length;
            continue;
        }
        out = putAscii(out, c);
        ++i;
    }
    *out++ = '"';
    advance(out);
}

// Encodes straight from UTF-16 into the buffer, without a converted copy of every text.
void Writer::putString(const QString& text)
{
    // constData(), not utf16(): the latter copies a literal's text to give it a terminating zero.
    const auto* units = reinterpret_cast<const char16_t*>(text.constData());
    const auto length = static_cast<std::size_t>(text.size());
    // At most six bytes per UTF-16 unit and the quotation marks.
    char* out = room(length * 6 + 2);
    *out++ = '"';
    for (std::size_t i = 0; i < length; ++i) {
        // Four units at a time while they are plain ASCII, as most texts are throughout.
        while (i + 4 <= length) {
            std::uint64_t four = 0;
            std::memcpy(&four, units + i, sizeof four);
            if (!allPlainAscii<char16_t>(four)) {
                break;
            }
            if constexpr (std::endian::native == std::endian::little) {
                // The low byte of each unit, in order, in one store.
                const auto bytes =
                    static_cast<std::uint32_t>((four & 0xFF) | ((four >> 8) & 0xFF00) |
                                               ((four >> 16) & 0xFF0000) | ((four >> 24) & 0xFF000000));
                std::memcpy(out, &bytes, sizeof bytes);
                out += 4;
            } else {
                for (std::size_t k = 0; k < 4; ++k) {
                    *out++ = static_cast<char>(units[i + k]);
                }
            }
            i += 4;
        }
        if (i == length) {
            break;
        }
        const char32_t u = units[i];
        if (u < 0x80) {
            out = putAscii(out, u);
        } else if (u < 0x800) {
            *out++ = static_cast<char>(0xC0 | (u >> 6));
            *out++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0xD800 || u > 0xDFFF) {
            *out++ = static_cast<char>(0xE0 | (u >> 12));
            *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0xDC00 && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            const char32_t c = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
            *out++ = static_cast<char>(0xF0 | (c >> 18));
            *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // A lone surrogate: written as the rest of the system converts it, from the start.
            putString(std::string_view(toStd(text)));
            return;
        }
    }
    *out++ = '"';
    advance(out);
}

void Writer::value(const Json& value)
{
    // An explicit stack: a value of any depth (one built in code, or a raw value's parse) never
    // grows the call stack.
    struct Frame
    {
        const Json* container;
        std::size_t next;
    };
    std::vector<Frame> stack;
    const auto open = [&](const Json& item) {
        switch (item.type()) {
        case Json::value_t::object:
            beginObject();
            stack.push_back({&item, 0});
            break;
        case Json::value_t::array:
            beginArray();
            stack.push_back({&item, 0});
            break;
        case Json::value_t::null:
            null();
            break;
        case Json::value_t::boolean:
            boolean(item.get<bool>());
            break;
        case Json::value_t::number_integer:
            integer(item.get<Json::number_integer_t>());
            break;
        case Json::value_t::number_unsigned: {
            beforeValue();
            char* out = room(24);
            advance(std::to_chars(out, out + 24, item.get<Json::number_unsigned_t>()).ptr);
            break;
        }
        case Json::value_t::number_float:
            real(item.get<double>());
            break;
        case Json::value_t::string:
            string(std::string_view(item.get_ref<const std::string&>()));
            break;
        case Json::value_t::binary: {
            if (!isRawValue(item)) {
                throw JsonError("a binary value has no JSON form");
            }
            const auto& bytes = item.get_binary();
            beforeValue();
            put(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            break;
        }
        default:
            throw JsonError("a discarded value has no JSON form");
        }
    };
    open(value);
    while (!stack.empty()) {
        const Json& container = *stack.back().container;
        const std::size_t index = stack.back().next;
        if (index == container.size()) {
            stack.pop_back();
            if (container.is_object()) {
                endObject();
            } else {
                endArray();
            }
            continue;
        }
        ++stack.back().next;
        if (container.is_object()) {
            const auto& member =
                *(container.get_ref<const Json::object_t&>().begin() + static_cast<std::ptrdiff_t>(index));
            key(member.first);
            open(member.second);
        } else {
            open(container.get_ref<const Json::array_t&>()[index]);
        }
    }
}

void Writer::member(std::string_view name, const QString& text)
{
    key(name);
    string(text);
}

void Writer::member(std::string_view name, const std::optional<QString>& text)
{
    key(name);
    if (text) {
        string(*text);
    } else {
        null();
    }
}

void Writer::member(std::string_view name, double number)
{
    key(name);
    real(number);
}

void Writer::member(std::string_view name, const std::optional<double>& number)
{
    key(name);
    if (number) {
        real(*number);
    } else {
        null();
    }
}

void Writer::member(std::string_view name, const Json& json)
{
    key(name);
    value(json);
}

QByteArray Writer::take(bool trailingNewline)
{
    if (trailingNewline) {
        put('\n');
    }
    if (m_sink) {
        if (m_size > 0) {
            m_sink(std::string_view(m_data, static_cast<std::size_t>(m_size)));
        }
        m_size = 0;
        m_filled.clear();
        m_afterKey = false;
        return {};
    }
    QByteArray out = std::move(m_buffer);
    out.resize(m_size);
    m_buffer = QByteArray();
    m_data = nullptr;
    m_capacity = 0;
    m_size = 0;
    m_filled.clear();
    m_afterKey = false;
    return out;
}

ObjectBuilder::ObjectBuilder(Json& object, std::size_t members) : m_object(object)
{
    if (!m_object.is_object()) {
        m_object = Json::object();
    }
    m_object.get_ref<Json::object_t&>().reserve(members);
}

void ObjectBuilder::member(std::string_view name, const QString& text)
{
    m_object[std::string(name)] = toStd(text);
}

void ObjectBuilder::member(std::string_view name, const std::optional<QString>& text)
{
    m_object[std::string(name)] = text ? Json(toStd(*text)) : Json(nullptr);
}

void ObjectBuilder::member(std::string_view name, double number)
{
    m_object[std::string(name)] = number;
}

void ObjectBuilder::member(std::string_view name, const std::optional<double>& number)
{
    m_object[std::string(name)] = number ? Json(*number) : Json(nullptr);
}

void ObjectBuilder::member(std::string_view name, Json json)
{
    m_object[std::string(name)] = std::move(json);
}

Json parse(const QByteArray& bytes)
{
    checkNesting(bytes.constData(), bytes.constData() + bytes.size());
    try {
        return Json::parse(bytes.constData(), bytes.constData() + bytes.size());
    } catch (const Json::exception& e) {
        throw JsonError(errorText(e));
    }
}

std::string errorText(const nlohmann::json::exception& error)
{
    std::string text = error.what();
    // "[json.exception.parse_error.101] ": the library's tag, of no use to a reader of the log.
    if (text.starts_with("[json.exception.")) {
        if (const std::size_t close = text.find("] "); close != std::string::npos) {
            text.erase(0, close + 2);
        }
    }
    // The lexer's message ends in "; last read: '<the input up to the bad byte>'", sometimes with
    // "; expected ..." after it; the input itself may hold that text, so everything from the
    // excerpt on is dropped.
    if (const std::size_t excerpt = text.find("; last read:"); excerpt != std::string::npos) {
        text.erase(excerpt);
    }
    if (const auto* parse = dynamic_cast<const nlohmann::json::parse_error*>(&error)) {
        // After "line L, column C", before the colon that starts the parser's own words.
        if (const std::size_t colon = text.find(": "); colon != std::string::npos && colon > 0) {
            text.insert(colon, " (byte " + std::to_string(parse->byte) + ")");
        }
    }
    return text;
}

QByteArray dump(const Json& value, bool trailingNewline)
{
    Writer writer(2);
    writer.value(value);
    return writer.take(trailingNewline);
}

QByteArray dumpCompact(const Json& value)
{
    Writer writer(0);
    writer.value(value);
    return writer.take();
}

Json rawValue(const Json& value)
{
    if (isRawValue(value)) {
        return value;
    }
    const QByteArray text = dumpCompact(value);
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
