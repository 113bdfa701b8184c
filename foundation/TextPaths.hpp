#pragma once

#include "foundation/URL.hpp"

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

// The URL typed or pasted as text of at most 10240 characters that holds a ":", trimmed for a
// path first; absent for other text or when the trimmed text is no valid URL.
std::optional<URL> url(std::string_view text);
// For text of at most 10240 characters, trimmed for a path: text starting "file:" parsed as
// a URL, any other text taken as a file path; absent when nothing or only "file://" is left.
std::optional<URL> fileURL(std::string_view text);

} // namespace kelvara
