/*
 * Pairs the platform's private folder with its FilePath, so a folder opened inside one carries its
 * joined path. A failure answers nullopt, with the platform's reason left in `problem`.
 */
#include "foundation/PrivateFolder.hpp"

namespace kelvara {

std::optional<PrivateFolder> PrivateFolder::open(const FilePath& path, std::string* problem) {
    auto held = platform::runtime::PrivateFolder::open(path.string(), problem);
    if (!held) {
        return std::nullopt;
    }
    return PrivateFolder(path, std::move(*held));
}

std::optional<PrivateFolder> PrivateFolder::folder(std::string_view name,
                                                   std::string* problem) const {
    auto held = held_.folder(name, problem);
    if (!held) {
        return std::nullopt;
    }
    // The child's path is this folder's path joined with the name.
    return PrivateFolder(path_ / name, std::move(*held));
}

bool PrivateFolder::replace(std::string_view name, std::string_view text,
                            std::string* problem) const {
    // Every replacement asks for synced durability.
    return held_.replace(name, text, platform::runtime::Durability::synced, problem);
}

} // namespace kelvara
