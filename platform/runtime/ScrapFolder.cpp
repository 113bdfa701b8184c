#include "platform/runtime/ScrapFolder.hpp"

#include "platform/runtime/MadeBeside.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace platform::runtime {

std::optional<ScrapFolder> ScrapFolder::make(int folder, std::string_view name, Holding holding) {
    std::string made;
    auto scrap = makeFolderBeside(folder, name, Beside::scrap, made);
    if (!scrap) {
        return std::nullopt;
    }
    return ScrapFolder(folder, std::move(made), std::move(scrap), holding);
}

ScrapFolder::ScrapFolder(int folder, std::string name, FileDescriptor scrap, Holding holding)
    : folder_(folder), holding_(holding), name_(std::move(name)), scrap_(std::move(scrap)) {}

ScrapFolder::ScrapFolder(ScrapFolder&& other) noexcept
    : folder_(other.folder_), holding_(other.holding_), name_(std::exchange(other.name_, {})),
      scrap_(std::move(other.scrap_)) {}

ScrapFolder::~ScrapFolder() {
    const int error = errno;
    remove();
    errno = error;
}

Renamed ScrapFolder::place(const std::string& item, int toFolder, const std::string& to,
                           Existing existing) {
    auto placed = renameMade(scrap_.get(), item, toFolder, to, existing);
    if (placed) {
        holding_ = Holding::leaving; // the copy is gone; what stood in its way may be here
    }
    if (placed.oldKeptAt == item) {
        placed.oldKeptAt = name_ + "/" + item; // it could not even be taken aside from here
    }
    return placed;
}

bool ScrapFolder::remove() {
    if (name_.empty()) {
        return true;
    }
    // Removed while still claimed, so that no cleaner works on it at the same time, and through
    // the folder held since it was made: another process that may rename entries beside it can
    // move it off its name and put a folder of the user's there, which stays whole.
    const auto permissions =
        holding_ == Holding::copy ? Permissions::overridden : Permissions::asTheyAre;
    if (!removeHeld(folder_, name_, scrap_.get(), permissions)) {
        return false;
    }
    name_.clear();
    scrap_.close();
    return true;
}

} // namespace platform::runtime
