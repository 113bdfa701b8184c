#pragma once

#include <optional>
#include <string>

namespace platform::runtime {

// The main bundle's identifier: the application sets it at start; a test process has none.
std::optional<std::string> mainBundleIdentifier();
void setMainBundleIdentifier(std::string identifier);

} // namespace platform::runtime
