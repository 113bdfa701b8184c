#pragma once

#include <optional>
#include <string>

namespace platform::appkit {

// A named look of the interface.
struct Appearance {
    std::string name;

    static constexpr const char* aqua = "NSAppearanceNameAqua";
    static constexpr const char* darkAqua = "NSAppearanceNameDarkAqua";
    static constexpr const char* vibrantLight = "NSAppearanceNameVibrantLight";
    static constexpr const char* vibrantDark = "NSAppearanceNameVibrantDark";

    // The appearance of that name, when the system knows it.
    static std::optional<Appearance> named(const std::string& name) {
        if (name == aqua || name == darkAqua || name == vibrantLight || name == vibrantDark) {
            return Appearance{name};
        }
        return std::nullopt;
    }
    bool operator==(const Appearance&) const = default;
};

} // namespace platform::appkit
