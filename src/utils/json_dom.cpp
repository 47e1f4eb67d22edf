#include "utils/json_dom.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qb::json {

namespace dom = simdjson::dom;

namespace {

// A parser's buffers grow with the largest input it read (about 13 bytes per byte of JSON), and
// fresh pages are costly: one is kept for the next read, unless it grew past this.
constexpr std::size_t kKeptParserCapacity = 16 * 1024 * 1024;

struct ParserCache
{
    std::unique_ptr<dom::parser> parser;
    // The input with the padding the parser reads past its end, when the bytes lack it.
    std::vector<char> padded;
    // The texts read through sharedString() from the document the thread holds, by their bytes,
    // in a table of fixed size (open addressing), emptied with the document. Once it is three
    // quarters full, further texts are read as copies of their own: a file of texts that never
    // recur costs no more than reading them. The bytes are the table's own (short ones need no
    // allocation), so that nothing in it points into a document.
    struct Shared
    {
        std::string text;
        QString copy;
        bool used = false;
    };
    static constexpr std::size_t kSharedSlots = 4096;
    static constexpr std::size_t kSharedMost = kSharedSlots / 4 * 3;
    // On the heap, made at the first use: a thread's own storage is laid in its stack, and threads
    // made with a small stack would not start.
    std::vector<Shared> shared;
    std::vector<std::size_t> usedSlots;
};

std::size_t slotOf(std::string_view text, std::size_t slots)
{
    // The length and the first and last eight bytes, mixed so that every bit of them moves every
    // bit of the hash (texts such as "Category 1" and "Category 2" differ in one byte): texts
    // that recur are short, and long ones that share all three are told apart by their bytes.
    // Whole words where there are eight bytes; a shorter text byte by byte in a register, since a
    // word read back from bytes just copied to memory waits for the copy.
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    if (text.size() >= 8) {
        std::memcpy(&head, text.data(), 8);
        std::memcpy(&tail, text.data() + text.size() - 8, 8);
    } else {
        for (const char c : text) {
            head = (head << 8) | static_cast<unsigned char>(c);
        }
        tail = head;
    }
    std::uint64_t hash = head ^ ((tail << 31) | (tail >> 33)) ^ (text.size() * 0x9E3779B97F4A7C15ull);
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 33;
    hash *= 0xC4CEB9FE1A85EC53ull;
    hash ^= hash >> 33;
    return static_cast<std::size_t>(hash % slots);
}

ParserCache& parserCache()
{
    thread_local ParserCache cache;
    return cache;
}

std::optional<dom::element> parseKept(const QByteArray& bytes, ParserCache& cache)
{
    if (!cache.parser) {
        cache.parser = std::make_unique<dom::parser>();
    }
    dom::parser& parser = *cache.parser;
    const auto size = static_cast<std::size_t>(bytes.size());
    if (parser.capacity() < size || parser.max_depth() != kMaxNestingDepth) {
        if (parser.allocate(std::max<std::size_t>(size, 4096), kMaxNestingDepth) != simdjson::SUCCESS) {
            return std::nullopt;
        }
    }
    const char* data = bytes.constData();
    if (static_cast<std::size_t>(bytes.capacity() - bytes.size()) < simdjson::SIMDJSON_PADDING) {
        cache.padded.resize(size + simdjson::SIMDJSON_PADDING);
        std::memcpy(cache.padded.data(), data, size);
        data = cache.padded.data();
    }
    dom::element root;
    if (parser.parse(data, size, false).get(root) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return root;
}

std::string_view textOf(dom::element value)
{
    return value.get_string().value_unsafe();
}

bool isAscii(std::string_view text)
{
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    std::uint64_t seen = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, 8);
        seen |= word;
    }
    for (; i < text.size(); ++i) {
        seen |= static_cast<unsigned char>(text[i]);
    }
    return (seen & kHighBits) == 0;
}

// Most texts in a file are ASCII: widened as Latin-1 they need no decoding, which for the short
// texts of a record costs more than the test.
QString textFrom(std::string_view text)
{
    const auto size = static_cast<qsizetype>(text.size());
    return isAscii(text) ? QString(QLatin1StringView(text.data(), size))
                         : QString::fromUtf8(text.data(), size);
}

} // namespace

DomDocument::DomDocument(const QByteArray& bytes)
{
    if (const std::optional<dom::element> root = parseKept(bytes, parserCache())) {
        m_root.emplace(*root);
    }
}

DomDocument::~DomDocument()
{
    ParserCache& cache = parserCache();
    for (const std::size_t slot : cache.usedSlots) {
        cache.shared[slot] = {};
    }
    cache.usedSlots.clear();
    if (cache.parser && cache.parser->capacity() > kKeptParserCapacity) {
        cache.parser.reset();
    }
    if (cache.padded.size() > kKeptParserCapacity) {
        cache.padded = {};
    }
}

std::optional<DomValue> DomValue::member(const char* key) const
{
    dom::object object;
    if (m_value.get_object().get(object) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    // Every member is looked at, for a name given twice; only the names, which are compared by
    // their length first, and the value of a match are read.
    const std::string_view name(key);
    std::optional<DomValue> found;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key_equals(name)) {
            found.emplace(it.value());
        }
    }
    return found;
}

QString DomValue::string() const
{
    return textFrom(textOf(m_value));
}

QString DomValue::sharedString() const
{
    return sharedText(textOf(m_value));
}

QString DomValue::sharedText(std::string_view text)
{
    ParserCache& cache = parserCache();
    if (cache.shared.empty()) {
        cache.shared.resize(ParserCache::kSharedSlots);
    }
    // Never full, so a text not in it meets a free slot; bounded all the same.
    std::size_t at = slotOf(text, ParserCache::kSharedSlots);
    for (std::size_t probe = 0; probe < ParserCache::kSharedSlots;
         ++probe, at = (at + 1) % ParserCache::kSharedSlots) {
        ParserCache::Shared& slot = cache.shared[at];
        if (!slot.used) {
            QString copy = textFrom(text);
            if (cache.usedSlots.size() < ParserCache::kSharedMost) {
                slot.text.assign(text);
                slot.copy = copy;
                slot.used = true;
                cache.usedSlots.push_back(at);
            }
            return copy;
        }
        if (sameName(slot.text, text)) {
            return slot.copy;
        }
    }
    return textFrom(text);
}

double DomValue::number() const
{
    switch (m_value.type()) {
    case dom::element_type::INT64:
        return static_cast<double>(m_value.get_int64().value_unsafe());
    case dom::element_type::UINT64:
        return static_cast<double>(m_value.get_uint64().value_unsafe());
    default:
        return m_value.get_double().value_unsafe();
    }
}

qint64 DomValue::whole() const
{
    switch (m_value.type()) {
    case dom::element_type::INT64:
        return m_value.get_int64().value_unsafe();
    case dom::element_type::UINT64:
        return saturatedWhole(m_value.get_uint64().value_unsafe());
    default:
        return saturatedWhole(m_value.get_double().value_unsafe());
    }
}

std::size_t DomValue::size() const
{
    if (m_value.is_array()) {
        return m_value.get_array().value_unsafe().size();
    }
    if (m_value.is_object()) {
        DistinctMembers members;
        return distinctMembers(members).size();
    }
    return 0;
}

std::span<const DomValue::Member> DomValue::distinctMembers(DistinctMembers& out) const
{
    const dom::object object = m_value.get_object().value_unsafe();
    const std::size_t total = object.size();
    // Few members are looked up among the ones before, in the space at hand; many through a table,
    // so that an object of a hundred thousand names given by a hostile file costs no more than its
    // reading.
    if (total <= DistinctMembers::kHeld) {
        std::size_t count = 0;
        for (const dom::key_value_pair m : object) {
            std::size_t at = count;
            for (std::size_t i = 0; i < count; ++i) {
                if (out.held[i].key == m.key) {
                    at = i;
                }
            }
            if (at == count) {
                out.held[count++] = {m.key, m.value};
            } else {
                out.held[at].value = m.value;
            }
        }
        return {out.held.data(), count};
    }
    std::vector<Member>& members = out.more;
    members.reserve(total);
    std::unordered_map<std::string_view, std::size_t> index;
    index.reserve(total);
    for (const dom::key_value_pair m : object) {
        const auto [it, added] = index.emplace(m.key, members.size());
        if (added) {
            members.push_back({m.key, m.value});
        } else {
            members[it->second].value = m.value;
        }
    }
    return members;
}

Json DomValue::toJson() const
{
    const auto scalar = [](dom::element value) -> Json {
        switch (value.type()) {
        case dom::element_type::INT64: {
            const std::int64_t n = value.get_int64().value_unsafe();
            return n >= 0 ? Json(static_cast<std::uint64_t>(n)) : Json(n);
        }
        case dom::element_type::UINT64:
            return Json(value.get_uint64().value_unsafe());
        case dom::element_type::DOUBLE:
            return Json(value.get_double().value_unsafe());
        case dom::element_type::STRING:
            return Json(std::string(textOf(value)));
        case dom::element_type::BOOL:
            return Json(value.get_bool().value_unsafe());
        default:
            return Json(nullptr);
        }
    };
    struct Frame
    {
        Json* target;
        dom::array::iterator arrayAt{}, arrayEnd{};
        dom::object::iterator objectAt{}, objectEnd{};
        bool isObject = false;
    };
    std::vector<Frame> stack;
    Json out;
    // Fills `slot` with `value`; a container is filled by the frame it opens.
    const auto place = [&](Json& slot, dom::element value) {
        if (value.is_object()) {
            slot = Json::object();
            const dom::object object = value.get_object().value_unsafe();
            stack.push_back({&slot, {}, {}, object.begin(), object.end(), true});
        } else if (value.is_array()) {
            slot = Json::array();
            const dom::array array = value.get_array().value_unsafe();
            stack.push_back({&slot, array.begin(), array.end(), {}, {}, false});
        } else {
            slot = scalar(value);
        }
    };
    place(out, m_value);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.isObject) {
            if (!(frame.objectAt != frame.objectEnd)) {
                stack.pop_back();
                continue;
            }
            const dom::key_value_pair member = *frame.objectAt;
            ++frame.objectAt;
            Json& slot = (*frame.target)[std::string(member.key)];
            place(slot, member.value);
        } else {
            if (!(frame.arrayAt != frame.arrayEnd)) {
                stack.pop_back();
                continue;
            }
            const dom::element element = *frame.arrayAt;
            ++frame.arrayAt;
            frame.target->push_back(Json());
            place(frame.target->back(), element);
        }
    }
    return out;
}

} // namespace qb::json
