#pragma once

#include "utils/json_view.h"

#include <QByteArray>

#include <simdjson.h>

#include <optional>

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

    QString string() const;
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
    // value, as in the general reader.
    template <typename F> void forEachMember(F&& f) const
    {
        for (const Member& m : distinctMembers()) {
            f(QString::fromUtf8(m.key.data(), static_cast<qsizetype>(m.key.size())), DomValue(m.value));
        }
    }

    // The value as the general reader builds it: the same number kinds, a name given twice in the
    // place of its first with its last value. Without recursion, at any depth.
    Json toJson() const;

    simdjson::dom::element element() const { return m_value; }

private:
    struct Member
    {
        std::string_view key;
        simdjson::dom::element value;
    };
    std::vector<Member> distinctMembers() const;

    simdjson::dom::element m_value;
};

// One parse of the bytes with the thread's kept parser. The root lives as long as this object, and
// a thread holds one document at a time.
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
