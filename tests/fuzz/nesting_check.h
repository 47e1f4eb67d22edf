// The nesting-depth check shared by the fuzz targets of the JSON readers.
#pragma once

#include "utils/json.h"

#include <QByteArray>

#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace qb::fuzz {

// The deepest nesting of a parsed value (a scalar is 0), walked without recursion.
inline int nestingDepth(const json::Json& root)
{
    int deepest = 0;
    std::vector<std::pair<const json::Json*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        const auto [value, depth] = pending.back();
        pending.pop_back();
        if (!value->is_structured()) {
            continue;
        }
        deepest = std::max(deepest, depth + 1);
        for (const json::Json& child : *value) {
            pending.emplace_back(&child, depth + 1);
        }
    }
    return deepest;
}

// Puts the input, when it is JSON, inside a shell that the reader takes (prefix + value +
// suffix, the value one level inside the shell), wrapped in arrays so that it reaches the nesting
// limit exactly and then passes it by one: `reads` must accept the first and refuse the second.
// Any value that parses deeper than the limit is itself a fault.
inline void checkNestingLimit(const QByteArray& input, const QByteArray& prefix, const QByteArray& suffix,
                              const std::function<bool(const QByteArray&)>& reads)
{
    json::Json value;
    try {
        value = json::parse(input);
    } catch (const json::JsonError&) {
        return;
    }
    const int depth = nestingDepth(value);
    if (depth > json::kMaxNestingDepth) {
        std::abort();
    }
    const int atLimit = json::kMaxNestingDepth - 1 - depth;
    if (atLimit < 0) {
        return;
    }
    for (const int wraps : {atLimit, atLimit + 1}) {
        const QByteArray text = prefix + QByteArray(wraps, '[') + input + QByteArray(wraps, ']') + suffix;
        if (reads(text) != (wraps == atLimit)) {
            std::abort();
        }
    }
}

} // namespace qb::fuzz
