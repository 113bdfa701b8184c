#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace layers {

// Which folders of the repository may include which. Each rule names a folder and the
// folders directly below it; a folder sees itself, the folders it names and everything those
// see. A folder that names a parent ("platform") sees every folder under it.
class LayerTable {
public:
    // Reads rules of the form `folder: below below ...`, one per line; `#` starts a comment.
    // Returns the table, or the first problem (a malformed line, a folder named twice, a
    // cycle) in `error`.
    static std::optional<LayerTable> parse(std::string_view text, std::string& error);

    // The folder of the table that holds the file: the longest one that is a prefix of it.
    std::optional<std::string> ownerOf(std::string_view file) const;
    // Whether the include is a path into this repository's folders at all (system headers
    // and includes relative to the including file are not).
    bool isRepositoryPath(std::string_view include) const;
    // Whether a file held by `owner` may include the path.
    bool allows(const std::string& owner, std::string_view include) const;
    // Everything `owner` sees, itself included.
    const std::set<std::string>& visibleFrom(const std::string& owner) const;

private:
    bool close(const std::string& folder, std::set<std::string>& onPath, std::string& error);

    std::map<std::string, std::vector<std::string>> below_;
    std::map<std::string, std::set<std::string>> visible_;
    std::set<std::string> roots_; // first components of every folder
};

} // namespace layers
