/*
 * Finds a file extension for a MIME type by scanning the system's MIME glob file for the first
 * line of exactly that type whose pattern is a plain "*.ext". When that finds nothing, or the file
 * is absent, a fixed built-in table decides. The file is reopened and read on every call; nothing
 * is cached.
 */
#include "platform/files/ContentType.hpp"

#include <fstream>
#include <map>

namespace platform::files {
namespace {

constexpr const char* mimeGlobs = "/usr/share/mime/globs2";

const std::map<std::string, std::string>& builtInExtensions() {
    // Allocated once and never destroyed, so lookups made during program exit still find it.
    static const auto* table = new std::map<std::string, std::string>{
        {"image/png", "png"},         {"image/jpeg", "jpg"},      {"image/gif", "gif"},
        {"application/pdf", "pdf"},   {"text/plain", "txt"},      {"text/html", "html"},
        {"application/json", "json"}, {"application/zip", "zip"}, {"text/csv", "csv"}};
    return *table;
}

// Lines are "weight:type:pattern[:flags]", highest weight first.
std::optional<std::string> fromDatabase(const std::string& mimeType) {
    // A missing file fails the stream, so getline stops at once and the table decides.
    std::ifstream globs(mimeGlobs);
    std::string line;
    while (std::getline(globs, line)) {
        const auto first = line.find(':');
        const auto second = line.find(':', first + 1);
        // The type field lies between the first and second colon and must match the whole type:
        // "image/png" does not match "image/pngx".
        if (line.empty() || line[0] == '#' || first == std::string::npos ||
            second == std::string::npos ||
            line.compare(first + 1, second - first - 1, mimeType) != 0) {
            continue;
        }
        // The pattern ends at an optional third colon (flags) or at the line's end:
        // "50:text/plain:*.txt:cs" gives "*.txt".
        const auto pattern = line.substr(second + 1, line.find(':', second + 1) - second - 1);
        // Patterns such as "*.[Tt]xt" or "README" are skipped; the first acceptable line wins.
        if (pattern.size() > 2 && pattern.compare(0, 2, "*.") == 0 &&
            pattern.find_first_of("*?[", 2) == std::string::npos) {
            return pattern.substr(2);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> preferredFilenameExtension(const std::string& mimeType) {
    if (auto extension = fromDatabase(mimeType)) {
        return extension;
    }
    const auto found = builtInExtensions().find(mimeType);
    return found == builtInExtensions().end() ? std::nullopt : std::optional(found->second);
}

} // namespace platform::files
