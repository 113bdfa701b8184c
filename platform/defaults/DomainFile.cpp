#include "platform/defaults/DomainFile.hpp"

#include "platform/defaults/DomainText.hpp"
#include "platform/defaults/FolderLock.hpp"
#include "platform/defaults/StorableValue.hpp"
#include "platform/defaults/StoreLog.hpp"
#include "platform/runtime/ErrorText.hpp"
#include "platform/runtime/FileDescriptor.hpp"
#include "platform/runtime/ItemState.hpp"
#include "platform/runtime/MadeBeside.hpp"
#include "platform/runtime/RenameKeeping.hpp"
#include "platform/runtime/ReplacingFile.hpp"
#include "platform/runtime/StepHook.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace platform::defaults {

using runtime::errorText;
using Hook = runtime::StepHook<DomainFile::Step>;

namespace {

// As many links as the system follows in one path.
constexpr int maxLinks = 40;
// Reads of a file that keeps changing as it is found bad, before it is given up for now.
constexpr int maxReads = 3;

// What becomes of the changes meant for a file left as it is, as the log says it: kept while
// the program runs, lost at its end, or none to speak of where a save only checked the file.
constexpr const char* keptInMemory = "; it is left as it is and changes are kept in memory";
constexpr const char* notSaved =
    "; this program's changes could not be saved, and the file is left as it is";
constexpr const char* leftAlone = "; it is left as it is";

// The folder the path names a file in.
std::string folderOf(const std::filesystem::path& path) {
    const auto folder = path.parent_path();
    return folder.empty() ? "." : folder.string();
}

// Creates the folder (and what is missing above it) and makes a folder it creates 0700.
bool makeFolder(const std::filesystem::path& folder) {
    if (folder.empty() || std::filesystem::is_directory(folder)) {
        return true;
    }
    std::error_code ignored;
    std::filesystem::create_directories(folder.parent_path(), ignored);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    return ::chmod(folder.c_str(), 0700) == 0;
}

// Where a save lands: the settings file itself or, when it is a symbolic link, the file at the
// end of its links, which a save makes when it is missing (its folder must exist).
std::optional<std::filesystem::path> saveTarget(const std::filesystem::path& path,
                                                std::string* problem) {
    auto target = path;
    for (int links = 0; links < maxLinks; ++links) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, error))) {
            return target;
        }
        const auto next = std::filesystem::read_symlink(target, error);
        if (error) {
            *problem =
                "its link " + target.string() + " cannot be read: " + errorText(error.value());
            return std::nullopt;
        }
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    *problem = "it is a chain of more than " + std::to_string(maxLinks) + " symbolic links";
    return std::nullopt;
}

// The file at the end of the links that start at the item; empty when the item is no link.
std::string linkedFileOf(const std::filesystem::path& item) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(item, error))) {
        return {};
    }
    std::string ignored;
    const auto end = saveTarget(item, &ignored);
    return end ? end->lexically_normal().string() : std::string();
}

// The locks every save takes while it reads the file and writes it again: on the folder of the
// file at the end of the links, then on the link's own folder where that is another one, as a
// file found bad is moved aside from there and the whole copy written in its place. Both waits
// share one deadline: the program end's, or one of their own.
class FolderLocks {
public:
    FolderLocks(const std::filesystem::path& path, const std::filesystem::path& target,
                DomainFile::End* end)
        : giveUp_(end ? end->giveUp : own_), file_(folderOf(target), giveUp_) {
        std::error_code error;
        if (path != target &&
            !std::filesystem::equivalent(folderOf(path), folderOf(target), error)) {
            link_.emplace(folderOf(path), giveUp_);
        }
    }

private:
    FolderLock::Deadline own_;
    FolderLock::Deadline& giveUp_;
    FolderLock file_;
    std::optional<FolderLock> link_;
};

} // namespace

// Under the saves' locks: a save that came while a file found bad lies aside, on its way back as
// it changed meanwhile, would find no file, write its changes alone in its place and strand the
// settings aside.
DomainFile::Contents DomainFile::load(End* end) {
    std::string ignored;
    const auto target = saveTarget(path_, &ignored);
    const FolderLocks locks(path_, target.value_or(path_), end);
    // What saves cut short by a crash left beside the file; a save in flight stays.
    if (target) {
        runtime::clearAbandoned(folderOf(*target), target->filename().string());
    }
    auto reading = read();
    lastSeen_ = reading.state;
    if (reading.contents.status == Status::MovedAside) {
        logStoreError(movedAsideLine(reading) + " and starting from the registered defaults");
    } else if (reading.contents.status == Status::Unreadable) {
        sayLeftAsItIs(reading, end ? notSaved : keptInMemory);
    }
    return std::move(reading.contents);
}

DomainFile::Reading DomainFile::read() const {
    for (int reads = 0; reads < maxReads; ++reads) {
        if (auto reading = readOnce()) {
            return std::move(*reading);
        }
    }
    return leftAsItIs("changes each time it is read");
}

std::optional<DomainFile::Reading> DomainFile::readOnce() const {
    Reading reading;
    const auto first = look(reading);
    if (!first || parse(*first, reading)) {
        return reading;
    }
    // Another program that rewrites the file in place leaves it empty or cut short for a
    // moment: it is judged bad only when a second read finds it so, and as it was.
    std::this_thread::sleep_for(secondReadAfter);
    const auto second = look(reading);
    if (!second || parse(*second, reading)) {
        return reading;
    }
    if (second->state != first->state) {
        return std::nullopt; // still being written
    }
    switch (moveAside(second->state, reading)) {
    case Aside::moved:
        reading.contents.status = Status::MovedAside;
        return reading;
    case Aside::changed:
        return std::nullopt;
    case Aside::stays:
        break;
    }
    return leftAsItIs("does not parse (" + reading.problem +
                      ") and cannot be moved aside: " + errorText(errno));
}

std::optional<DomainFile::Look> DomainFile::look(Reading& instead) const {
    Hook::reach(Step::reading);
    // Only a regular file is settings, opened without waiting: a FIFO, a device or a folder in
    // its place (or at the end of its link) could block the start for good or never end.
    const auto file = runtime::openRegularFile(AT_FDCWD, path_.string(), runtime::Links::followed);
    if (!file && (errno == ENOENT || errno == ENOTDIR)) { // no such file
        instead = Reading{};
        return std::nullopt;
    }
    if (!file && errno == EINVAL) {
        instead = leftAsItIs("is not a regular file");
        return std::nullopt;
    }
    // Taken before the text, so that a change from here on shows at the next look.
    auto state = file ? runtime::ItemState::ofOpen(file.get()) : std::nullopt;
    auto text = state ? runtime::readAll(file.get(), StoreLimits::maxFileBytes) : std::nullopt;
    if (!text) {
        instead = leftAsItIs("cannot be read: " + errorText(errno));
        return std::nullopt;
    }
    return Look{std::move(*state), std::move(*text)};
}

bool DomainFile::parse(const Look& look, Reading& reading) const {
    auto parsed = readDomainText(look.text, &reading.problem);
    if (!parsed) {
        return false;
    }
    reportDropped(path_.string(), parsed->dropped);
    reading.contents = {std::move(parsed->values), Status::Loaded};
    reading.state = look.state;
    return true;
}

// A file that is there and is not read as settings: never saved over.
DomainFile::Reading DomainFile::leftAsItIs(const std::string& what) const {
    Reading reading;
    reading.contents.status = Status::Unreadable;
    reading.problem = what;
    return reading;
}

void DomainFile::sayLeftAsItIs(const Reading& reading, const char* changes) const {
    logStoreError("the settings file " + path_.string() + " " + reading.problem + changes);
}

// A look at the file's state costs no read: only a file changed since this program last saw it
// is read, so a large one costs the end nothing. Only the move aside of one that no longer
// parses needs the lock; its first read here, without it, goes for nothing else.
bool DomainFile::checkedWithoutLock() {
    {
        const auto file =
            runtime::openRegularFile(AT_FDCWD, path_.string(), runtime::Links::followed);
        if (!file && (errno == ENOENT || errno == ENOTDIR)) {
            return true;
        }
        if (file && lastSeen_ && runtime::ItemState::ofOpen(file.get()) == lastSeen_) {
            return true;
        }
    }
    Reading reading;
    const auto seen = look(reading);
    if (!seen) {
        if (reading.contents.status == Status::Unreadable) {
            sayLeftAsItIs(reading, leftAlone);
        }
        return true;
    }
    if (!parse(*seen, reading)) {
        return false;
    }
    lastSeen_ = reading.state;
    return true;
}

bool DomainFile::save(const DomainPatch& patch, const HeldValues& held, End* end) {
    const bool checkOnly = patch.empty() && !wholeCopyOwed_;
    if (checkOnly && checkedWithoutLock()) {
        return true;
    }
    std::string problem;
    const auto target = saveTarget(path_, &problem);
    if (!target) {
        logStoreError("cannot save " + path_.string() + ": " + problem);
        return false;
    }
    // Where nothing is to be written over the file, a missing folder means no file to check.
    const auto folder = path_.parent_path();
    if (!checkOnly && !makeFolder(folder)) {
        logStoreError("cannot create the folder " + folder.string() + ": " + errorText(errno));
        return false;
    }
    const FolderLocks locks(path_, *target, end);
    auto reading = read(); // as the file stands now, another program's changes included
    lastSeen_ = reading.state;
    auto& contents = reading.contents;
    if (contents.status == Status::Unreadable) {
        sayLeftAsItIs(reading, checkOnly ? leftAlone : end ? notSaved : keptInMemory);
        if (checkOnly) {
            return true;
        }
        logStoreError("not saving " + path_.string() +
                      ": it could not be read, and saving would lose it");
        return false;
    }
    if (contents.status == Status::MovedAside) {
        return saveInPlaceOf(reading, held);
    }
    if (checkOnly) {
        return true; // it parses, or there is none: left as it is
    }
    patch.applyTo(contents.values);
    if (wholeCopyOwed_) {
        // Over what stands there now: nothing, or what another program saved since.
        for (auto& [key, value] : held()) {
            contents.values.insert_or_assign(key, std::move(value));
        }
    }
    if (!write(*target, contents.values)) {
        return false;
    }
    wholeCopyOwed_ = false;
    return true;
}

// Nothing of the file's is left to write the changes over: the program's whole copy goes where
// the file stood, or where its link stood, as the file at the link's end is the bad one. Until
// it lands, every save owes it.
bool DomainFile::saveInPlaceOf(const Reading& reading, const HeldValues& held) {
    const bool written = write(path_, held());
    wholeCopyOwed_ = !written;
    logStoreError(movedAsideLine(reading) +
                  (written ? " and this program's settings written in its place" : ""));
    return written;
}

bool DomainFile::write(const std::filesystem::path& into, const PlistValue::Dictionary& values) {
    const auto text = domainText(values);
    if (!text) {
        logStoreError("cannot save " + path_.string() + ": a value cannot be written as text");
        return false;
    }
    const int failed = Hook::reach(Step::writing);
    std::optional<runtime::ItemState> written;
    if (failed != 0 ||
        !runtime::replaceFile(into.string(), *text, runtime::Durability::synced, &written)) {
        logStoreError("cannot save " + into.string() + ": " + errorText(failed ? failed : errno));
        return false;
    }
    lastSeen_ = std::move(written);
    return true;
}

// Takes the file found bad off its path in one step, under a name that keeps every earlier one,
// then checks that what moved is the file that was read, unchanged: a hand edit or another
// program may have put another file there since. One that is not goes back.
DomainFile::Aside DomainFile::moveAside(const runtime::ItemState& seen, Reading& reading) const {
    Hook::reach(Step::movingAside);
    const std::string base = path_.string() + ".bad";
    for (int attempt = 1; attempt < 1000; ++attempt) {
        const auto aside = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        if (runtime::renameKeeping(AT_FDCWD, path_.string(), AT_FDCWD, aside)) {
            Hook::reach(Step::movedAside);
            // The file at the end of a link moved aside, as it was read.
            const auto moved = runtime::openRegularFile(AT_FDCWD, aside, runtime::Links::followed);
            if (moved && runtime::ItemState::ofOpen(moved.get()) == seen) {
                reading.aside = aside;
                reading.linkedFile = linkedFileOf(aside);
                return Aside::moved;
            }
            putBack(aside);
            return Aside::changed;
        }
        if (errno == ENOENT) {
            return Aside::changed; // gone since: whatever is there now is read
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return Aside::stays;
}

void DomainFile::putBack(const std::string& aside) const {
    if (!runtime::renameKeeping(AT_FDCWD, aside, AT_FDCWD, path_.string())) {
        logStoreError("the settings file " + path_.string() +
                      " changed as it was moved aside and cannot go back (" + errorText(errno) +
                      "); it is kept at " + aside);
    }
}

std::string DomainFile::movedAsideLine(const Reading& reading) const {
    const auto moved = reading.linkedFile.empty()
                           ? "moved to " + reading.aside
                           : "the link moved to " + reading.aside + " (it leads to " +
                                 reading.linkedFile + ", which stays as it is)";
    return "the settings file " + path_.string() + " does not parse (" + reading.problem + "); " +
           moved;
}

} // namespace platform::defaults
