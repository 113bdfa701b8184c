#pragma once

#include <optional>
#include <string>

namespace platform::files {

// The preferred filename extension of a content type given as a MIME type ("image/png" gives
// "png"): from the system's shared MIME database where it is installed (the highest-weighted
// plain "*.ext" pattern), else from a small built-in table. Nothing for an unknown type.
std::optional<std::string> preferredFilenameExtension(const std::string& mimeType);

} // namespace platform::files
