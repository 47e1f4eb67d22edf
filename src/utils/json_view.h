#pragma once

#include "utils/json.h"

#include <QString>
#include <QUtf8StringView>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

// Read-only views of one JSON value, with the same calls whatever holds the value: JsonRef over the
// general reader's tree (json::Json), DomValue (utils/json_dom.h) over a document of the fast
// parser. A record's reader written once against these calls reads both with the same verdicts.
namespace qb::json {

// The names of the members a record reads, in the order this program writes them.
template <std::size_t N> using Names = std::array<std::string_view, N>;

// A whole number from a file: integers are taken exactly, reals with their fraction dropped towards
// zero. Files may hold any number; values beyond 64 bits saturate instead of overflowing.
inline qint64 saturatedWhole(double real)
{
    if (std::isnan(real)) {
        return 0;
    }
    // 2^63 itself is out of range; -2^63 is not.
    if (real >= 9223372036854775808.0) {
        return std::numeric_limits<qint64>::max();
    }
    if (real <= -9223372036854775808.0) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(real);
}

inline qint64 saturatedWhole(std::uint64_t whole)
{
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<qint64>::max());
    return whole > kMax ? std::numeric_limits<qint64>::max() : static_cast<qint64>(whole);
}

class JsonRef
{
public:
    explicit JsonRef(const Json& value) : m_value(&value) {}

    bool isNull() const { return m_value->is_null(); }
    bool isObject() const { return m_value->is_object(); }
    bool isArray() const { return m_value->is_array(); }
    bool isString() const { return m_value->is_string(); }
    bool isNumber() const { return m_value->is_number(); }
    bool isBool() const { return m_value->is_boolean(); }

    // Of an object: the member of that name, null or not.
    std::optional<JsonRef> member(const char* key) const
    {
        if (!m_value->is_object()) {
            return std::nullopt;
        }
        const auto it = m_value->find(key);
        return it == m_value->end() ? std::nullopt : std::optional<JsonRef>(JsonRef(*it));
    }

    // Of an object: the member under each name, null or not, as member() finds them one by one.
    template <std::size_t N> std::array<std::optional<JsonRef>, N> members(const Names<N>& names) const
    {
        std::array<std::optional<JsonRef>, N> found{};
        if (m_value->is_object()) {
            for (std::size_t i = 0; i < N; ++i) {
                if (const auto it = m_value->find(names[i]); it != m_value->end()) {
                    found[i].emplace(*it);
                }
            }
        }
        return found;
    }

    QString string() const { return toQt(m_value->get_ref<const std::string&>()); }
    // The text's UTF-8 bytes as they are held, for reads that only compare them.
    QUtf8StringView utf8() const
    {
        const std::string& text = m_value->get_ref<const std::string&>();
        return {text.data(), static_cast<qsizetype>(text.size())};
    }
    // The general reader's tree is read a record at a time: nothing to share with.
    QString sharedString() const { return string(); }
    double number() const { return m_value->get<double>(); }
    bool boolean() const { return m_value->get<bool>(); }
    qint64 whole() const
    {
        if (m_value->is_number_unsigned()) {
            return saturatedWhole(m_value->get<std::uint64_t>());
        }
        if (m_value->is_number_integer()) {
            return m_value->get<std::int64_t>();
        }
        return saturatedWhole(m_value->get<double>());
    }

    std::size_t size() const { return m_value->size(); }
    template <typename F> void forEachElement(F&& f) const
    {
        for (const Json& element : *m_value) {
            f(JsonRef(element));
        }
    }
    // Of an object, in file order.
    template <typename F> void forEachMember(F&& f) const
    {
        for (auto it = m_value->begin(); it != m_value->end(); ++it) {
            f(toQt(it.key()), JsonRef(it.value()));
        }
    }

    Json toJson() const { return *m_value; }
    const Json& value() const { return *m_value; }

private:
    const Json* m_value;
};

} // namespace qb::json
