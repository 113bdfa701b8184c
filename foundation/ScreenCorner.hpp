#pragma once

#include "platform/defaults/PlistCoding.hpp"
#include "platform/ui/Geometry.hpp"

#include <cstdint>
#include <functional>
#include <optional>

namespace kelvara {

// One of nine placements of a window on a screen.
enum class ScreenCorner : uint8_t {
    bottomLeft = 0,
    bottomRight = 1,
    topLeft = 2,
    topRight = 3,
    top = 4,
    bottom = 5,
    left = 6,
    right = 7,
    center = 8,
};

// The case for a raw value 0 to 8; nothing for any other integer.
std::optional<ScreenCorner> screenCorner(int64_t rawValue);
inline int64_t rawValue(ScreenCorner corner) {
    return static_cast<int64_t>(corner);
}

// An optional corner in one byte, 9 standing for absence.
inline constexpr uint8_t kNoScreenCorner = 9;
inline uint8_t packed(std::optional<ScreenCorner> corner) {
    return corner ? static_cast<uint8_t>(*corner) : kNoScreenCorner;
}
inline std::optional<ScreenCorner> unpacked(uint8_t byte) {
    return screenCorner(byte);
}

bool isRight(ScreenCorner corner);
bool isTop(ScreenCorner corner);
// Where the corner sits, as a view alignment.
platform::ui::Alignment alignment(ScreenCorner corner);

} // namespace kelvara

template <>
struct std::hash<kelvara::ScreenCorner> {
    size_t operator()(kelvara::ScreenCorner c) const noexcept {
        return std::hash<int64_t>()(kelvara::rawValue(c));
    }
};

// Stored as its raw value.
template <>
struct platform::defaults::PlistCoding<kelvara::ScreenCorner> {
    static PlistValue encode(kelvara::ScreenCorner c) { return PlistValue(kelvara::rawValue(c)); }
    static std::optional<kelvara::ScreenCorner> decode(const PlistValue& v) {
        auto* i = v.getIf<int64_t>();
        return i ? kelvara::screenCorner(*i) : std::nullopt;
    }
};
