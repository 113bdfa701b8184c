/*
 * Keeps a process-wide map of named images. registerImage replaces any entry with the same name,
 * and named returns a copy or nothing.
 */
#include "platform/appkit/NamedImage.hpp"

#include <map>

namespace platform::appkit {

namespace {
std::map<std::string, NamedImage>& resources() {
    // Allocated once and never freed, so lookups still work during static teardown.
    static auto* images = new std::map<std::string, NamedImage>;
    return *images;
}
} // namespace

std::optional<NamedImage> NamedImage::named(const std::string& name) {
    auto it = resources().find(name);
    return it == resources().end() ? std::nullopt : std::optional(it->second);
}

void NamedImage::registerImage(const std::string& name, const std::string& symbol, Size size) {
    resources()[name] = NamedImage{name, symbol, size, false};
}

} // namespace platform::appkit
