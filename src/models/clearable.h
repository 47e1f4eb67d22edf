#pragma once

#include <optional>
#include <type_traits>
#include <utility>

namespace qb {

// An argument of a copy that can be left out (the field keeps its value), given as none
// (the field is cleared) or given a value. A plain std::optional cannot tell the first two apart.
template <typename T> class Clearable
{
public:
    Clearable() = default;
    Clearable(std::nullopt_t) : m_given(true) {}
    Clearable(std::optional<T> value) : m_given(true), m_value(std::move(value)) {}
    template <typename U>
    requires std::is_constructible_v<T, U&&> &&
        (!std::is_same_v<std::decay_t<U>, std::nullopt_t>)&&(!std::is_same_v<std::decay_t<U>, Clearable>)&&(
            !std::is_same_v<std::decay_t<U>, std::optional<T>>)Clearable(U&& value)
        : m_given(true), m_value(T(std::forward<U>(value)))
    {}

    bool isOmitted() const { return !m_given; }
    std::optional<T> applyTo(const std::optional<T>& current) const { return m_given ? m_value : current; }

private:
    bool m_given = false;
    std::optional<T> m_value;
};

} // namespace qb
