#include "IncludeCheck.hpp"

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace layers {

namespace {

bool isSource(const std::filesystem::path& path) {
    // The extension is matched exactly and case-sensitively; a file with no extension gives "" and
    // is skipped. This filter applies only to files found in folders, since a path given directly
    // is checked whatever its extension.
    static const std::set<std::string> extensions{".cpp", ".hpp", ".h", ".cc", ".ipp"};
    return extensions.count(path.extension().string()) != 0;
}

std::string readAll(const std::filesystem::path& path) {
    // A file that cannot be opened reads as empty text, so it yields no includes and no violation.
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void checkFile(const LayerTable& table, const std::filesystem::path& root,
               const std::filesystem::path& file, std::vector<Violation>& out) {
    // Forward slashes on every platform, because the table matches folders by prefix and `/`.
    const std::string relative = file.lexically_relative(root).generic_string();
    const auto owner = table.ownerOf(relative);
    if (!owner) {
        out.push_back({relative, 0, "lies in no folder of the layer table"});
        return;
    }
    for (const auto& [line, include] : quotedIncludes(readAll(file))) {
        // Includes without a slash, or whose first component is not a table root, such as system
        // headers, are skipped, not judged.
        if (table.isRepositoryPath(include) && !table.allows(*owner, include)) {
            out.push_back({relative, line, *owner + " may not include \"" + include + "\""});
        }
    }
}

} // namespace

std::vector<std::pair<int, std::string>> quotedIncludes(const std::string& text) {
    // Needs `#` and `include` at the start of the line, with only whitespace before them, followed
    // by a double-quoted path. Angle-bracket includes and lines with code before the `#` do not
    // match, and text after the closing quote is ignored.
    static const std::regex directive(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::pair<int, std::string>> includes;
    std::istringstream lines(text);
    std::string line;
    std::smatch match;
    // Line numbers start at 1, matching editors, so 0 stays free for file-level violations.
    for (int number = 1; std::getline(lines, line); ++number) {
        if (std::regex_search(line, match, directive)) {
            includes.emplace_back(number, match[1].str());
        }
    }
    return includes;
}

std::vector<Violation> checkIncludes(const LayerTable& table, const std::filesystem::path& root,
                                     const std::vector<std::filesystem::path>& paths) {
    std::vector<Violation> violations;
    for (const auto& path : paths) {
        const auto full = root / path;
        if (!std::filesystem::exists(full)) {
            continue; // a planned folder, nothing in it yet
        }
        if (std::filesystem::is_regular_file(full)) {
            checkFile(table, root, full, violations);
            continue;
        }
        // The error_code form reports a folder that cannot be opened instead of throwing, and the
        // loop then sees an empty range.
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(full, error)) {
            if (entry.is_regular_file() && isSource(entry.path())) {
                checkFile(table, root, entry.path(), violations);
            }
        }
        if (error) {
            // Reported once per given path, using the path as given rather than joined to the
            // root.
            violations.push_back({path.generic_string(), 0, "cannot be read"});
        }
    }
    return violations;
}

} // namespace layers
