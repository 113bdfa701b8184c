#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>

namespace tavrel {

// A keyed coded form: the entries a value writes when it is archived or encoded.
using CodedValue = std::variant<bool, int64_t, std::string>;
using CodedForm = std::map<std::string, CodedValue>;

// The keyed decoder's own failure: an entry is missing or has the wrong type.
struct DecodingError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace tavrel
