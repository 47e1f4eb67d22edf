// The nesting-depth check shared by the fuzz targets of the JSON readers.
#pragma once

#include "utils/json.h"

#include <QByteArray>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace qb::fuzz {

// The deepest nesting of arrays and objects in JSON text (outside strings; a scalar is 0). Measured
// on the text rather than on the parsed value: a duplicated key keeps only its last value, so a
// deeper first value is in the text, and counts against the limit, but not in the value.
inline int textNestingDepth(const QByteArray& text)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Puts the input, when it is JSON, inside a shell that the reader takes (prefix + value +
// suffix, the value one level inside the shell), wrapped in arrays so that it reaches the nesting
// limit exactly and then passes it by one: `reads` must accept the first and refuse the second.
// Any text that parses deeper than the limit is itself a fault.
inline void checkNestingLimit(const QByteArray& input, const QByteArray& prefix, const QByteArray& suffix,
                              const std::function<bool(const QByteArray&)>& reads)
{
    try {
        (void)json::parse(input);
    } catch (const json::JsonError&) {
        return;
    }
    // A byte order mark is allowed before a document, not inside one: the wrapped text would
    // hold it after the brackets.
    static const QByteArray kByteOrderMark("\xEF\xBB\xBF");
    const QByteArray value = input.startsWith(kByteOrderMark) ? input.mid(kByteOrderMark.size()) : input;
    const int depth = textNestingDepth(value);
    if (depth > json::kMaxNestingDepth) {
        std::abort();
    }
    const int atLimit = json::kMaxNestingDepth - 1 - depth;
    if (atLimit < 0) {
        return;
    }
    for (const int wraps : {atLimit, atLimit + 1}) {
        const QByteArray text = prefix + QByteArray(wraps, '[') + value + QByteArray(wraps, ']') + suffix;
        if (reads(text) != (wraps == atLimit)) {
            std::abort();
        }
    }
}

} // namespace qb::fuzz
