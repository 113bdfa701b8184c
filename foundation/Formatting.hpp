#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kelvara {

// How a number is written: the count of decimals and the padding width.
struct Formatting {
    int64_t decimals = 0;
    int64_t padding = 0;
    bool operator==(const Formatting&) const = default;
};

} // namespace kelvara

template <>
struct std::hash<kelvara::Formatting> {
    size_t operator()(const kelvara::Formatting& f) const noexcept {
        const size_t a = std::hash<int64_t>{}(f.decimals);
        const size_t b = std::hash<int64_t>{}(f.padding);
        return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }
};
