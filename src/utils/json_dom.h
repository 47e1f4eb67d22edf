#pragma once

#include "utils/json_view.h"

#include <QByteArray>

#include <simdjson.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

// The fast road of the readers: a validating parse into simdjson's flat document, read straight
// into the records through DomValue (the calls of JsonRef in utils/json_view.h). Whatever the
// parser does not take (a byte order mark, whole numbers beyond 64 bits, deep nesting, bad UTF-8)
// leaves the document empty, and the caller reads the bytes with json::parse instead, so that every
// verdict and every error on unusual input stays the general reader's.
namespace qb::json {

class DomValue
{
public:
    explicit DomValue(simdjson::dom::element value) : m_value(value) {}

    bool isNull() const { return m_value.is_null(); }
    bool isObject() const { return m_value.is_object(); }
    bool isArray() const { return m_value.is_array(); }
    bool isString() const { return m_value.is_string(); }
    bool isNumber() const { return m_value.is_number(); }
    bool isBool() const { return m_value.is_bool(); }

    // Of an object: the member of that name, null or not; of a name given twice its last value, as
    // in the general reader.
    std::optional<DomValue> member(const char* key) const;
    // Of an object: the member under each name, null or not, with the verdicts of member(), in
    // one walk over the members instead of one per name.
    template <std::size_t N> std::array<std::optional<DomValue>, N> members(const Names<N>& names) const
    {
        std::array<std::optional<DomValue>, N> found{};
        simdjson::dom::object object;
        if (m_value.get_object().get(object) != simdjson::SUCCESS) {
            return found;
        }
        // Files written by this program list the members in the order of the names: the one after
        // the last found is tried first. A name given twice keeps its last value.
        std::size_t next = 0;
        for (const simdjson::dom::key_value_pair member : object) {
            std::size_t i = next < N && sameName(member.key, names[next]) ? next : N;
            for (std::size_t k = 0; i == N && k < N; ++k) {
                if (sameName(member.key, names[k])) {
                    i = k;
                }
            }
            if (i < N) {
                found[i].emplace(member.value);
                next = i + 1;
            }
        }
        return found;
    }

    QString string() const;
    // The same text, for texts that recur through a file (categories, score keys, labels): the
    // first reading's copy is shared by every later one while the document lives, so that
    // thousands of records hold one copy instead of one each.
    QString sharedString() const;
    // The text's UTF-8 bytes in the document, for reads that only compare them.
    QUtf8StringView utf8() const
    {
        const std::string_view text = m_value.get_string().value_unsafe();
        return {text.data(), static_cast<qsizetype>(text.size())};
    }
    double number() const;
    bool boolean() const { return m_value.get_bool().value_unsafe(); }
    qint64 whole() const;

    std::size_t size() const;
    template <typename F> void forEachElement(F&& f) const
    {
        simdjson::dom::array array;
        if (m_value.get_array().get(array) != simdjson::SUCCESS) {
            return;
        }
        for (const simdjson::dom::element element : array) {
            f(DomValue(element));
        }
    }
    // Of an object, in file order; a name given twice in the place of its first with its last
    // value, as in the general reader. The names are shared texts (sharedString()).
    template <typename F> void forEachMember(F&& f) const
    {
        DistinctMembers members;
        for (const Member& m : distinctMembers(members)) {
            f(sharedText(m.key), DomValue(m.value));
        }
    }

    // The value as the general reader builds it: the same number kinds, a name given twice in the
    // place of its first with its last value. Without recursion, at any depth.
    Json toJson() const;

    simdjson::dom::element element() const { return m_value; }

private:
    static QString sharedText(std::string_view text);
    // Most names differ in their length or their first letter: tried before the bytes. Names and
    // recurring texts are short, compared here in words rather than through a call.
    static bool sameName(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size() || (!a.empty() && a[0] != b[0])) {
            return false;
        }
        std::size_t i = 0;
        for (; i + 8 <= a.size(); i += 8) {
            std::uint64_t x = 0;
            std::uint64_t y = 0;
            std::memcpy(&x, a.data() + i, 8);
            std::memcpy(&y, b.data() + i, 8);
            if (x != y) {
                return false;
            }
        }
        for (; i < a.size(); ++i) {
            if (a[i] != b[i]) {
                return false;
            }
        }
        return true;
    }

    struct Member
    {
        std::string_view key;
        simdjson::dom::element value;
    };
    // An object's members with each name once; a record's few are held without an allocation.
    struct DistinctMembers
    {
        static constexpr std::size_t kHeld = 16;
        std::array<Member, kHeld> held;
        std::vector<Member> more;
    };
    std::span<const Member> distinctMembers(DistinctMembers& out) const;

    simdjson::dom::element m_value;
};

// One parse of the bytes with the thread's kept parser. The root and the shared texts live as
// long as this object, and a thread holds one document at a time.
class DomDocument
{
public:
    explicit DomDocument(const QByteArray& bytes);
    ~DomDocument();
    DomDocument(const DomDocument&) = delete;
    DomDocument& operator=(const DomDocument&) = delete;

    // Empty when the parser does not take the bytes.
    const std::optional<DomValue>& root() const { return m_root; }

private:
    std::optional<DomValue> m_root;
};

} // namespace qb::json
