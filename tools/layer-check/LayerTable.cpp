/*
 * Parses layer rules and answers include questions. `parse` fills `below_` (each folder and the
 * names after its colon) and `roots_` (first components of all folders), then `close` computes
 * `visible_` for every folder by a depth-first walk that rejects cycles. `ownerOf`,
 * `isRepositoryPath` and `allows` read those maps. Because `visibleFrom` uses `at`, asking about
 * an owner that is not a table folder throws std::out_of_range.
 */
#include "LayerTable.hpp"

#include <sstream>

namespace layers {

namespace {

std::string trimmed(std::string_view s) {
    // Stripping `\r` as well lets tables with CRLF endings parse; an all-blank string gives "".
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t\r");
    return std::string(s.substr(first, last - first + 1));
}

bool isUnder(std::string_view path, std::string_view folder) {
    // Strictly below: "ui/x" is under "ui", but "ui" itself is not, and neither is "ui-kit/x",
    // because the next character must be `/`.
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

std::string firstComponent(std::string_view path) {
    // A path with no slash is its own first component.
    return std::string(path.substr(0, path.find('/')));
}

} // namespace

std::optional<LayerTable> LayerTable::parse(std::string_view text, std::string& error) {
    LayerTable table;
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Everything from `#` on is dropped before trimming, so blank and comment-only lines both
        // come out empty and are skipped.
        const std::string rule = trimmed(std::string_view(line).substr(0, line.find('#')));
        if (rule.empty()) {
            continue;
        }
        const auto colon = rule.find(':');
        // Splits at the first colon. `substr(0, npos)` takes the whole rule, so the colon check is
        // made together with the empty-folder check.
        const std::string folder = trimmed(std::string_view(rule).substr(0, colon));
        if (colon == std::string::npos || folder.empty()) {
            error = "line " + std::to_string(number) + ": expected `folder: folders below`";
            return std::nullopt;
        }
        if (table.below_.count(folder)) {
            error = "line " + std::to_string(number) + ": " + folder + " is named twice";
            return std::nullopt;
        }
        std::istringstream names(rule.substr(colon + 1));
        auto& below = table.below_[folder];
        // Names are split on whitespace and may be none, giving a folder that sees only itself.
        // Names are not checked against the table's folders.
        for (std::string name; names >> name;) {
            below.push_back(name);
        }
        table.roots_.insert(firstComponent(folder));
    }
    // Each walk starts with an empty path set; folders already closed by an earlier walk return at
    // once.
    for (const auto& [folder, below] : table.below_) {
        std::set<std::string> onPath;
        if (!table.close(folder, onPath, error)) {
            return std::nullopt;
        }
    }
    return table;
}

// Works out what the folder sees, depth first; a folder met again on its own path is a cycle.
// A folder that names its own parent sees its siblings, not itself again.
bool LayerTable::close(const std::string& folder, std::set<std::string>& onPath,
                       std::string& error) {
    // Already worked out through another route, so reuse the result rather than walking again.
    if (visible_.count(folder)) {
        return true;
    }
    // The folder is already on the current depth-first path, which can only happen through a
    // cycle.
    if (!onPath.insert(folder).second) {
        error = "the table has a cycle through " + folder;
        return false;
    }
    std::set<std::string> seen{folder};
    // Every table folder that equals a named folder or lies under it is closed first and its view
    // merged. Naming "platform" thus pulls in "platform/ui" and what it sees. Skipping `folder`
    // itself lets "platform/ui: platform" see its siblings without recursing into itself.
    for (const auto& name : below_.at(folder)) {
        seen.insert(name);
        for (const auto& [other, unused] : below_) {
            if (other == folder || (other != name && !isUnder(other, name))) {
                continue;
            }
            if (!close(other, onPath, error)) {
                return false;
            }
            seen.insert(visible_.at(other).begin(), visible_.at(other).end());
        }
    }
    // Removed on the way back up, so a folder reached twice by separate routes (a diamond) is not
    // taken for a cycle.
    onPath.erase(folder);
    visible_[folder] = std::move(seen);
    return true;
}

// Keeps the longest folder the file lies strictly under: "platform/ui/View.hpp" goes to
// "platform/ui" over "platform". Two different folders of the same length cannot both be prefixes
// of it, so the result is unique.
std::optional<std::string> LayerTable::ownerOf(std::string_view file) const {
    std::optional<std::string> owner;
    for (const auto& [folder, below] : below_) {
        if (isUnder(file, folder) && (!owner || folder.size() > owner->size())) {
            owner = folder;
        }
    }
    return owner;
}

bool LayerTable::isRepositoryPath(std::string_view include) const {
    // "ui-kit/Palette.hpp" counts only if the table has a folder starting with "ui-kit"; a bare
    // "Printers.hpp" never counts.
    return include.find('/') != std::string_view::npos && roots_.count(firstComponent(include));
}

bool LayerTable::allows(const std::string& owner, std::string_view include) const {
    // A linear scan of the owner's visible folders; the include must lie strictly under one of
    // them.
    for (const auto& folder : visibleFrom(owner)) {
        if (isUnder(include, folder)) {
            return true;
        }
    }
    return false;
}

const std::set<std::string>& LayerTable::visibleFrom(const std::string& owner) const {
    return visible_.at(owner);
}

} // namespace layers
