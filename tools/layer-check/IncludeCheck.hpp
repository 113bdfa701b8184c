#pragma once

#include "LayerTable.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace layers {

// One include a file may not make, or a file the table does not place.
struct Violation {
    std::string file; // relative to the repository root
    int line = 0;
    std::string message;
};

// The quoted includes of a source text, with their line numbers.
std::vector<std::pair<int, std::string>> quotedIncludes(const std::string& text);

// Checks every C++ source under the given paths (files or folders, relative to the root)
// against the table.
std::vector<Violation> checkIncludes(const LayerTable& table, const std::filesystem::path& root,
                                     const std::vector<std::filesystem::path>& paths);

} // namespace layers
