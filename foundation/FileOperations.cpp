#include "foundation/FileOperations.hpp"

#include "foundation/BackupIndex.hpp"
#include "foundation/Digests.hpp"
#include "foundation/Memoizer.hpp"
#include "platform/runtime/AsideItem.hpp"
#include "platform/runtime/ItemState.hpp"
#include "platform/runtime/PrivateFolder.hpp"
#include "platform/runtime/ReplacingFile.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using platform::runtime::AsideItem;
using platform::runtime::Durability;
using platform::runtime::Existing;
using platform::runtime::FileDescriptor;
using platform::runtime::ItemState;
using platform::runtime::openFolderOf;
using platform::runtime::openRegularFile;
using platform::runtime::PrivateFolder;
using platform::runtime::ReplacingFile;

[[noreturn]] void fail(const std::string& what, const FilePath& one, const FilePath& other,
                       int error) {
    throw fs::filesystem_error(what, one.string(), other.string(),
                               std::error_code(error, std::generic_category()));
}

using Identity = std::pair<dev_t, ino_t>;

// The item a path names as copies, moves and removals take it: a link is the link itself, not
// what it points to.
std::optional<Identity> itemIdentity(const FilePath& path) {
    struct stat info {};
    if (lstat(path.string().c_str(), &info) != 0) {
        return std::nullopt;
    }
    return Identity(info.st_dev, info.st_ino);
}

bool isSameItem(const FilePath& source, const FilePath& target) {
    const auto sourceIdentity = itemIdentity(source);
    const auto targetIdentity = itemIdentity(target);
    if (sourceIdentity && targetIdentity) {
        return *sourceIdentity == *targetIdentity;
    }
    std::error_code ignored;
    return fs::weakly_canonical(source.string(), ignored) ==
           fs::weakly_canonical(target.string(), ignored);
}

// True when the place, as the file system resolves it (links followed), is the item or lies
// somewhere below it, so that another spelling of a place (a "..", a link on the way) is seen
// through.
bool isAtOrBelow(const fs::path& place, const Identity& item) {
    std::error_code error;
    auto at = fs::weakly_canonical(place, error);
    for (; !error; at = at.parent_path()) {
        if (itemIdentity(FilePath(at.string())) == item) {
            return true;
        }
        if (at == at.parent_path()) {
            break;
        }
    }
    return false;
}

// True when the item lies somewhere below the folder. A link in the folder's place is no folder
// here: copies and moves take the link itself.
bool liesInside(const FilePath& item, const FilePath& folder) {
    struct stat info {};
    if (lstat(folder.string().c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return false;
    }
    return isAtOrBelow(item.dir().string(), Identity(info.st_dev, info.st_ino));
}

// True when removing the target would take the source, or what the source (a link) leads to,
// with it.
bool removalReachesSource(const FilePath& target, const FilePath& source) {
    const auto targetIdentity = itemIdentity(target);
    return targetIdentity && (isAtOrBelow(source.dir().string(), *targetIdentity) ||
                              isAtOrBelow(source.string(), *targetIdentity));
}

// A regular file, a link or a folder as it stands at the path (a link is not followed).
std::optional<mode_t> kindAt(const FilePath& path) {
    struct stat info {};
    if (lstat(path.string().c_str(), &info) != 0) {
        return std::nullopt;
    }
    return info.st_mode & S_IFMT;
}

// A regular file under the name is replaced by the rename that puts a file there; anything
// else there gives way first.
void clearForFile(const FilePath& target) {
    const auto kind = kindAt(target);
    if (kind && *kind != S_IFREG) {
        rm(target);
    }
}

MoveStepHook& moveStepHook() {
    static auto* hook = new MoveStepHook;
    return *hook;
}

void reached(MoveStep step) {
    if (const auto& hook = moveStepHook()) {
        hook(step);
    }
}

// A copy of the regular file open as `source`, written beside `name` in the folder (a replacing
// write) with the file's permission bits, not yet in place; with `digest`, the digest of what it
// copied goes there. Nothing, with errno set, when it cannot be written whole.
std::optional<ReplacingFile> copyBeside(int source, int folder, const std::string& name,
                                        std::string* digest = nullptr) {
    auto aside = ReplacingFile::create(folder, name);
    if (!aside || !aside->takePermissionsOf(source)) {
        return std::nullopt;
    }
    if (!digest) {
        return aside->writeFrom(source) ? std::move(aside) : std::nullopt;
    }
    auto copied = streamSha256(source, [&](std::string_view chunk) { return aside->write(chunk); });
    if (!copied) {
        return std::nullopt;
    }
    *digest = std::move(*copied);
    return aside;
}

// Copies the regular file open as `source` beside the target and renames the copy onto it: with
// `force` over what stands there (a folder there goes only once the copy is whole), else only
// where nothing is. Synced, since the source may go next. A copy cut short never shows at the
// target; it stays beside it until the next copy to that name, or backup of it, clears it.
void copyAside(const FilePath& source, int file, const FilePath& target, bool force,
               const char* what) {
    const auto [folder, name] = openFolderOf(AT_FDCWD, target.string());
    if (!folder) {
        fail(what, source, target, errno);
    }
    platform::runtime::removeStaleTemporaries(folder.get(), name);
    auto copy = copyBeside(file, folder.get(), name);
    if (!copy) {
        fail(what, source, target, errno);
    }
    if (force) {
        clearForFile(target);
    }
    if (!copy->putInPlace(Durability::synced, name, force ? Existing::replace : Existing::keep)) {
        fail(what, source, target, errno);
    }
}

// Removes the source of a move once its copy is in place, only while it is what was copied: it
// is taken off its path in one step that replaces nothing, looked at where no one else's rename
// reaches it, and removed, or put back when it is another item or was written to since the copy
// began (the move then fails, and both stay). A file put at the path meanwhile stays whatever
// happens.
void removeMoved(const FilePath& source, const ItemState& copied, const FilePath& target,
                 const char* what) {
    reached(MoveStep::copied);
    auto aside = AsideItem::take(AT_FDCWD, source.string());
    if (!aside) {
        fail(what, source, target, errno);
    }
    reached(MoveStep::takenOff);
    if (ItemState::of(aside->folder(), aside->name()) == copied) {
        if (!aside->remove()) {
            fail(what, source, target, errno);
        }
        return;
    }
    if (!aside->putBack()) {
        fail(std::string(what) +
                 ": it changed while it was copied, and another item took its "
                 "place meanwhile; it is kept at " +
                 aside->place(),
             source, target, EEXIST);
    }
    fail(std::string(what) + ": it changed while it was copied; it stays where it is", source,
         target, EBUSY);
}

// Renames the item; without `replace` only where nothing stands at the target, so that an item
// put there after the check is never lost.
std::error_code renameItem(const FilePath& from, const FilePath& to, bool replace) {
    const bool renamed =
        replace ? ::rename(from.string().c_str(), to.string().c_str()) == 0
                : platform::runtime::renameKeeping(AT_FDCWD, from.string(), AT_FDCWD, to.string());
    return renamed ? std::error_code() : std::error_code(errno, std::generic_category());
}

// The copy of an item once its target is known: a regular file aside, anything else as the
// file system copies it.
void copyItem(const FilePath& from, const FilePath& to, bool replace) {
    if (const auto file = openRegularFile(AT_FDCWD, from.string())) {
        copyAside(from, file.get(), to, replace, "copy");
        return;
    }
    if (replace) {
        rm(to);
    }
    fs::copy(from.string(), to.string(),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

// The move of an item to another file system: copied there, then removed here while it is what
// was copied.
void moveAcross(const FilePath& from, const FileDescriptor& file, const FilePath& to,
                bool replace) {
    const auto before =
        file ? ItemState::ofOpen(file.get()) : ItemState::of(AT_FDCWD, from.string());
    if (!before) {
        fail("move", from, to, errno);
    }
    if (file) {
        copyAside(from, file.get(), to, replace, "move");
    } else {
        fs::copy(from.string(), to.string(),
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    removeMoved(from, *before, to, "move");
}

// The move of an item once its target is known. A rename puts a file over a file or a link at
// once; anything else gives way first, a folder in the place of a file only when the rename
// does not leave the file system (a copy there removes it once it is whole).
void moveItem(const FilePath& from, const FilePath& to, bool replace) {
    const auto file = openRegularFile(AT_FDCWD, from.string());
    if (replace && !file) {
        rm(to);
    }
    std::error_code error = renameItem(from, to, replace);
    if (replace && error.value() == EISDIR) {
        rm(to);
        error = renameItem(from, to, replace);
    }
    if (error.value() == EXDEV) {
        moveAcross(from, file, to, replace);
    } else if (error) {
        throw fs::filesystem_error("move", from.string(), to.string(), error);
    }
}

using Operation = void (*)(const FilePath& from, const FilePath& to, bool replace);

FilePath transfer(const FilePath& source, const FilePath& destination, bool force, const char* what,
                  Operation operation) {
    // The destination is the source (a folder too): asked before the name is appended, or a
    // folder would be copied into itself.
    if (isSameItem(source, destination)) {
        return source;
    }
    const auto target = destination.isDirectory() ? destination / source.name() : destination;
    if (isSameItem(source, target)) {
        return source;
    }
    // A folder copied into itself would copy its own copy without end, and replacing a target
    // that holds the source, or that the source links to, would remove the source or what it
    // stands for.
    if (liesInside(target, source) || (force && removalReachesSource(target, source))) {
        fail(what, source, target, EINVAL);
    }
    if (!source.exists()) {
        fail(what, source, target, ENOENT);
    }
    if (!force && target.exists()) {
        fail(what, source, target, EEXIST);
    }
    operation(source, target, force);
    return target;
}

using Sha256 = std::optional<std::string> (FilePath::*)() const;

void rememberDigest(const FilePath& path, const std::optional<std::string>& digest) {
    const Sha256 member = &FilePath::sha256;
    sharedMemoizationCache()->set({AnyHashable(path), AnyHashable(member, BytewiseHash{})},
                                  std::any(digest));
}

std::optional<std::string> contentDigest(const FilePath& path) {
    if (!path.exists()) {
        const Sha256 member = &FilePath::sha256;
        return memoized(path)[member];
    }
    // The content may have changed since it was last hashed: hash it now and remember that.
    auto digest = path.sha256();
    rememberDigest(path, digest);
    return digest;
}

// The backup name of the path for content of that digest.
std::string nameFor(const FilePath& path, const std::optional<std::string>& digest) {
    const auto stem = path.stem();
    const auto extension = path.extension();
    if (!stem || !extension || !digest) {
        return path.name();
    }
    std::string cleaned = *stem;
    const auto earlier = "_" + *digest;
    for (auto at = cleaned.find(earlier); at != std::string::npos; at = cleaned.find(earlier)) {
        cleaned.erase(at, earlier.size());
    }
    return cleaned + "_" + *digest + "." + *extension;
}

// The digest a backup's name carries: 64 lower-case hexadecimal digits after the stem's last
// "_", before the extension.
std::optional<std::string> digestInName(const std::string& name) {
    constexpr std::size_t digits = 64;
    const FilePath file(name);
    const auto stem = file.stem();
    if (!stem || !file.extension() || stem->size() <= digits ||
        (*stem)[stem->size() - digits - 1] != '_') {
        return std::nullopt;
    }
    auto digest = stem->substr(stem->size() - digits);
    const bool hexadecimal = digest.find_first_not_of("0123456789abcdef") == std::string::npos;
    return hexadecimal ? std::optional(std::move(digest)) : std::nullopt;
}

// A name that is an entry of the backup folder a backup may take: not the folder itself, its
// parent or the index's folder.
bool isBackupEntry(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name != BackupIndex::folderName;
}

// True when the backup folder holds under the name what the name promises, and what only this
// user can have put there: an item of this user; a regular file with one link (no other name,
// perhaps in a folder others can reach, leads to it); for a name that carries a digest, a
// regular file of that very content (not one cut short).
bool holdsWhatItsNameSays(const PrivateFolder& folder, const std::string& name) {
    const auto digest = digestInName(name);
    struct stat info {};
    if (::fstatat(folder.descriptor(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        info.st_uid != ::geteuid()) {
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        return !digest; // a folder or a link backed up under its plain name
    }
    const auto file = openRegularFile(folder.descriptor(), name);
    if (!file || ::fstat(file.get(), &info) != 0 || info.st_uid != ::geteuid() ||
        info.st_nlink != 1) {
        return false;
    }
    return !digest || streamSha256(file.get()) == digest;
}

// Removes what backups cut short (a crash, a kill) left in the backup folder, whatever name
// they were written for: a backup whose name looks like a temporary stays.
void clearAbandoned(const PrivateFolder& folder) {
    platform::runtime::removeStaleTemporaries(folder.descriptor(), {}, [](std::string_view entry) {
        return digestInName(std::string(entry)).has_value();
    });
}

// Copies the regular file open as `source` into the backup folder: written aside beside the
// name, then renamed onto the name of the content it copied (another than `name` when the file
// changed since it was named), so that a name only ever holds a whole copy. Returns the name
// the copy took.
std::string copyIn(const FilePath& path, int source, const PrivateFolder& folder,
                   const std::string& name) {
    const FilePath backups(folder.path());
    std::string digest;
    auto copy = copyBeside(source, folder.descriptor(), name, &digest);
    if (!copy) {
        fail("backup", path, backups / name, errno);
    }
    rememberDigest(path, digest);
    const auto copied = nameFor(path, digest);
    clearForFile(backups / copied);
    if (!copy->putInPlace(Durability::synced, copied)) {
        fail("backup", path, backups / copied, errno);
    }
    return copied;
}

// Puts the file (with `move`, the file itself) into the backup folder under the name, or under
// the name of the content copied; returns the name it took. A regular file is copied, on its
// own file system too, and with `move` removed only once the copy is in place: what is in the
// backup folder is then a file no one else holds open, whose bytes are the ones its name says.
std::string put(const FilePath& path, const PrivateFolder& folder, const std::string& name,
                BackupOperation operation) {
    const auto source = openRegularFile(AT_FDCWD, path.string());
    if (!source) { // a folder, a link or another item goes as it is
        const auto target = FilePath(folder.path()) / name;
        rm(target);
        operation == BackupOperation::copy ? copy(path, target) : move(path, target);
        return name;
    }
    const auto before = ItemState::ofOpen(source.get());
    if (!before) {
        fail("backup", path, FilePath(folder.path()) / name, errno);
    }
    const auto copied = copyIn(path, source.get(), folder, name);
    if (operation == BackupOperation::move) {
        removeMoved(path, *before, FilePath(folder.path()) / copied, "backup");
    }
    return copied;
}

} // namespace

void rm(const FilePath& path) {
    if (!path.exists()) {
        return;
    }
    fs::remove_all(path.string());
}

FilePath copy(const FilePath& source, const FilePath& destination, bool force) {
    return transfer(source, destination, force, "copy", copyItem);
}

FilePath move(const FilePath& source, const FilePath& destination, bool force) {
    return transfer(source, destination, force, "move", moveItem);
}

void onMoveStep(MoveStepHook hook) {
    moveStepHook() = std::move(hook);
}

std::string backupName(const FilePath& path) {
    const bool named = path.stem() && path.extension();
    return nameFor(path, named ? contentDigest(path) : std::nullopt);
}

FilePath backupPath(const FilePath& path) {
    return FilePath::backups() / backupName(path);
}

std::optional<FilePath> backup(const FilePath& path, bool force, BackupOperation operation) {
    try {
        const auto backups = FilePath::backups();
        std::string problem;
        const auto folder = PrivateFolder::open(backups.string(), &problem);
        if (!folder) {
            throw std::runtime_error("the backup folder " + problem);
        }
        clearAbandoned(*folder);
        // What a copy to the path killed in its course left beside the file, as big as it.
        const auto [home, fileName] = openFolderOf(AT_FDCWD, path.string());
        platform::runtime::removeStaleTemporaries(home.get(), fileName);
        auto name = backupName(path);
        if (!isBackupEntry(name)) {
            throw std::runtime_error("the name \"" + name + "\" cannot name a backup");
        }
        if (force || !holdsWhatItsNameSays(*folder, name)) {
            name = put(path, *folder, name, operation);
        }
        BackupIndex(backups).record(path, name);
        return backups / name;
    } catch (const std::exception& error) {
        std::cout << "Backup error " << error.what() << std::endl;
        return std::nullopt;
    }
}

std::optional<FilePath> restore(const FilePath& path, bool force) {
    try {
        const auto backups = FilePath::backups();
        // Anyone who can write to the folder could have put there what would replace the file.
        std::string problem;
        const auto folder = PrivateFolder::open(backups.string(), &problem);
        if (!folder) {
            return std::nullopt;
        }
        clearAbandoned(*folder);
        const BackupIndex index(backups);
        const auto recorded = index.backupName(path);
        const auto name = recorded ? *recorded : backupName(path);
        if (!isBackupEntry(name) || !holdsWhatItsNameSays(*folder, name)) {
            return std::nullopt; // nothing whole to restore: the file at the path stays as it is
        }
        const auto restored = move(backups / name, path, force);
        index.forget(path);
        return restored;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace kelvara
