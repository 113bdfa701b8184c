#pragma once

#include "foundation/NumericConversions.hpp"

#include <concepts>
#include <cstdint>
#include <optional>
#include <ranges>
#include <string>

namespace kelvara {

// `or_`: the value unless it is empty, else the fallback. Numbers are empty when they equal
// 0 (both zeros; NaN is not empty), texts and collections when they hold nothing, optionals
// also when absent.

template <std::floating_point F>
F or_(F value, F fallback) {
    return value == 0 ? fallback : value;
}

template <Integer I>
I or_(I value, I fallback) {
    return value == 0 ? fallback : value;
}

template <class T>
requires std::floating_point<T> || Integer<T> T or_(const std::optional<T>& value, T fallback) {
    return value ? or_(*value, fallback) : fallback;
}

// A 32-bit integer may fall back to another optional one, which may itself be absent.
inline std::optional<std::int32_t> or_(const std::optional<std::int32_t>& value,
                                       const std::optional<std::int32_t>& fallback) {
    return value && *value != 0 ? value : fallback;
}

// Texts, dictionaries and every other collection.
template <std::ranges::sized_range Collection>
Collection or_(const std::optional<Collection>& value, Collection fallback) {
    return value && !std::ranges::empty(*value) ? *value : fallback;
}

inline std::string or_(const std::optional<std::string>& value, const char* fallback) {
    return or_(value, std::string(fallback));
}

} // namespace kelvara
