#pragma once

#include "platform/displays/Geometry.hpp"

#include <optional>
#include <string>

namespace platform::appkit {

// An image resource of the application, looked up by name. Each resource is drawn from one
// of the platform's symbols; a template image takes the colour of the menu bar's text.
struct NamedImage {
    std::string name;
    std::string symbol;
    Size size{};
    bool isTemplate = false;

    // The resource of that name; absent when the application registered none.
    static std::optional<NamedImage> named(const std::string& name);
    static void registerImage(const std::string& name, const std::string& symbol, Size size);
};

} // namespace platform::appkit
