#pragma once

// The JSON value and error types without the library's full header, which costs seconds in every
// unit that includes it: record headers declare their readers and writers with these, and only
// the units that build or walk values include "utils/json.h".

#include <nlohmann/json_fwd.hpp>

#include <stdexcept>

namespace qb::json {

// Every file the system writes goes through this layer: record key order as given, two-space
// indent, reals always with a decimal point. Qt's own writer sorts keys, so it is not used.
using Json = nlohmann::ordered_json;

// Its text never holds the input: what a parse error says is where the parse stopped and what the
// parser found wrong there, never the text around it, which may be what the user wrote.
class JsonError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class Writer;

} // namespace qb::json
