#pragma once

#include "platform/displays/Geometry.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace kelvara {

// Feeds 64-bit words into one hash value (FNV-1a over the words' bytes, from a seed).
class Hasher {
public:
    explicit Hasher(uint64_t seed = 0) : state_(0xcbf29ce484222325ull ^ seed) {}
    void combine(uint64_t word) {
        for (int i = 0; i < 8; ++i) {
            state_ = (state_ ^ ((word >> (8 * i)) & 0xff)) * 0x100000001b3ull;
        }
    }
    // A component as the bit pattern of its 64-bit float; both zeros feed 0, so values that
    // compare equal hash equal.
    void combine(double component) {
        combine(component == 0 ? uint64_t{0} : std::bit_cast<uint64_t>(component));
    }
    size_t finalize() const { return static_cast<size_t>(state_); }

private:
    uint64_t state_;
};

// Points feed x then y; sizes width then height; rectangles origin x, origin y, width, height.
inline void hash(Hasher& h, const platform::Point& p) {
    h.combine(p.x);
    h.combine(p.y);
}
inline void hash(Hasher& h, const platform::Size& s) {
    h.combine(s.width);
    h.combine(s.height);
}
inline void hash(Hasher& h, const platform::Rect& r) {
    hash(h, r.origin);
    hash(h, r.size);
}
template <class T>
size_t hashValue(const T& value, uint64_t seed = 0) {
    Hasher h(seed);
    hash(h, value);
    return h.finalize();
}

} // namespace kelvara

template <>
struct std::hash<platform::Point> {
    size_t operator()(const platform::Point& p) const { return kelvara::hashValue(p); }
};
template <>
struct std::hash<platform::Size> {
    size_t operator()(const platform::Size& s) const { return kelvara::hashValue(s); }
};
template <>
struct std::hash<platform::Rect> {
    size_t operator()(const platform::Rect& r) const { return kelvara::hashValue(r); }
};
