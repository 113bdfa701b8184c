#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelvara {

using FilePath = std::filesystem::path;

// Text pasted as a path, with quotes, brackets, braces, commas, spaces, tabs and line feeds
// taken off both ends.
std::string trimmedForPath(std::string_view text);

// A path from 1 to 4096 characters of text: trimmed for a path, with a leading "~" or
// "~user" expanded to that home folder.
std::optional<FilePath> filePath(std::string_view text);
std::optional<FilePath> existingFilePath(std::string_view text);
bool exists(const FilePath& path);

} // namespace kelvara
