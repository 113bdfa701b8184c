#include "platform/runtime/ScrapFolder.hpp"

#include "platform/runtime/MadeBeside.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace platform::runtime {

std::optional<ScrapFolder> ScrapFolder::make(int folder, std::string_view name) {
    std::string made;
    auto scrap = makeFolderBeside(folder, name, Beside::scrap, made);
    if (!scrap) {
        return std::nullopt;
    }
    return ScrapFolder(folder, std::move(made), std::move(scrap));
}

ScrapFolder::ScrapFolder(int folder, std::string name, FileDescriptor scrap)
    : folder_(folder), name_(std::move(name)), scrap_(std::move(scrap)) {}

ScrapFolder::ScrapFolder(ScrapFolder&& other) noexcept
    : folder_(other.folder_), name_(std::exchange(other.name_, {})),
      scrap_(std::move(other.scrap_)) {}

ScrapFolder::~ScrapFolder() {
    const int error = errno;
    remove();
    errno = error;
}

Renamed ScrapFolder::place(const std::string& item, int toFolder, const std::string& to,
                           Existing existing) {
    return renameMade(scrap_.get(), item, toFolder, to, existing);
}

bool ScrapFolder::remove() {
    if (name_.empty()) {
        return true;
    }
    // Removed while still claimed, so that no cleaner works on it at the same time.
    if (!removeItem(folder_, name_)) {
        return false;
    }
    name_.clear();
    scrap_.close();
    return true;
}

} // namespace platform::runtime
