#include "foundation/FileOperations.hpp"

#include "foundation/BackupIndex.hpp"
#include "foundation/Digests.hpp"
#include "foundation/Logger.hpp"
#include "foundation/Memoizer.hpp"
#include "platform/runtime/AsideItem.hpp"
#include "platform/runtime/ItemState.hpp"
#include "platform/runtime/MadeBeside.hpp"
#include "platform/runtime/PrivateFolder.hpp"
#include "platform/runtime/ReplacingFile.hpp"
#include "platform/runtime/ScrapFolder.hpp"
#include "platform/runtime/StepHook.hpp"
#include "platform/runtime/TreeCopy.hpp"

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
using platform::runtime::Origin;
using platform::runtime::PrivateFolder;
using platform::runtime::Renamed;
using platform::runtime::ReplacingFile;
using platform::runtime::ScrapFolder;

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
    // Where nothing stands yet, two spellings of one place are one all the same; two places the
    // file system cannot resolve (a folder on the way this user may not pass through) are none.
    std::error_code sourceError, targetError;
    const auto sourcePlace = fs::weakly_canonical(source.string(), sourceError);
    const auto targetPlace = fs::weakly_canonical(target.string(), targetError);
    return !sourceError && !targetError && sourcePlace == targetPlace;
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

// Where an item is or goes: the folder that holds its name, held open, and the name there.
struct Place {
    FilePath path;
    FileDescriptor held; // owns the folder, unless it is another's (`folder` then)
    int folder = -1;
    std::string name;

    static Place of(const FilePath& path, const char* what) {
        auto [held, name] = openFolderOf(AT_FDCWD, path.string());
        if (!held) {
            fail(what, path, path, errno);
        }
        const int folder = held.get();
        return {path, std::move(held), folder, std::move(name)};
    }
    static Place in(const PrivateFolder& folder, const std::string& name) {
        return {FilePath(folder.path()) / name, FileDescriptor(), folder.descriptor(), name};
    }
};

// A moment of a copy or move, where a test acts, or fails the copy with the error it answers.
void reached(TransferStep step, const char* what, const FilePath& from, const FilePath& to) {
    if (const int error = platform::runtime::StepHook<TransferStep>::reach(step)) {
        fail(what, from, to, error);
    }
}

// What a rename puts at the target: the item itself (a move on its own file system), or a copy,
// whose source stays (a copy) or goes once it is in place (a move to another file system).
enum class Placing { item, copy, copyOfMove };

// Fails a rename that put the item neither in place nor back, saying where each item lies that
// could go neither way: the moved item (a copy's is scrap, which goes) and what stood at the
// target. One that put it in place fails too when what stood there could not be wholly removed,
// saying where that lies (and, for a move, that its source stays).
void checkRenamed(const std::string& what, const Place& from, const Place& to,
                  const Renamed& renamed, Placing placing) {
    const auto oldAt = (to.path.dir() / renamed.oldKeptAt).string();
    if (renamed && !renamed.oldKeptAt.empty()) {
        const auto stays = placing == Placing::copyOfMove
                               ? ", and the source stays at " + from.path.string()
                               : std::string();
        fail(what + ": the item is in place at " + to.path.string() +
                 ", but what stood there could not be wholly removed; it is kept at " + oldAt +
                 stays,
             from.path, to.path, ENOTEMPTY);
    }
    if (renamed) {
        return;
    }
    std::vector<std::string> lies;
    if (placing == Placing::item && !renamed.itemKeptAt.empty()) {
        lies.push_back("another item took its name meanwhile, and it is kept at " +
                       (from.path.dir() / renamed.itemKeptAt).string());
    }
    if (!renamed.oldKeptAt.empty()) {
        lies.push_back(
            "another item took the target's place meanwhile, and what stood there is kept at " +
            oldAt);
    }
    auto said = what;
    for (std::size_t each = 0; each < lies.size(); ++each) {
        said += (each == 0 ? ": " : "; ") + lies[each];
    }
    fail(said, from.path, to.path, renamed.error);
}

// Says where each item lies that an operation cut short took off its name and that cannot go
// back, as another took its name (places relative to the folder).
void sayWhereItemsLie(const FilePath& folder, const std::vector<std::string>& places) {
    for (const auto& place : places) {
        log.error("An item that an operation cut short took off its name cannot go back, as "
                  "another took its name; it lies at " +
                  (folder / place).string());
    }
}

// Clears what copies and moves cut short left beside the name: puts back what they took off it,
// removes their scrap.
void clearBeside(const Place& place) {
    sayWhereItemsLie(place.path.dir(), platform::runtime::clearAbandoned(place.folder, place.name));
}

// A copy of the regular file open as `source`, written beside `name` in the folder (a replacing
// write) with the file's permission bits, not yet in place. Nothing, with errno set, when it
// cannot be written whole.
std::optional<ReplacingFile> copyBeside(int source, int folder, const std::string& name) {
    auto copy = ReplacingFile::create(folder, name);
    if (!copy || !copy->takePermissionsOf(source) || !copy->writeFrom(source)) {
        return std::nullopt;
    }
    return copy;
}

// The same, with the digest of the bytes it copied, which a backup is named by.
std::optional<std::pair<ReplacingFile, std::string>> hashedCopyBeside(int source, int folder,
                                                                      const std::string& name) {
    auto copy = ReplacingFile::create(folder, name);
    if (!copy || !copy->takePermissionsOf(source)) {
        return std::nullopt;
    }
    auto digest = streamSha256(source, [&](std::string_view chunk) { return copy->write(chunk); });
    if (!digest) {
        return std::nullopt;
    }
    return std::pair(std::move(*copy), std::move(*digest));
}

// A copy's name is synced once it is in place, through its folder opened to be read: a folder this
// user may write but not read (a drop box) fails the copy before anything is made in it.
void checkSyncable(const Place& from, const Place& to, const char* what) {
    if (!FileDescriptor(::openat(to.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))) {
        fail(what, from.path, to.path, errno);
    }
}

// Copies the regular file open as `file` beside the target and renames the copy onto it: with
// `force` over whatever stands there, else only where nothing is. Synced, since the source may
// go next. A copy cut short never shows at the target; the next copy to that name, or backup of
// it, clears what it left beside it.
void copyFile(const Place& from, int file, const Place& to, bool force, const char* what,
              Placing placing) {
    checkSyncable(from, to, what);
    auto copy = copyBeside(file, to.folder, to.name);
    if (!copy) {
        fail(what, from.path, to.path, errno);
    }
    reached(TransferStep::copyWritten, what, from.path, to.path);
    checkRenamed(
        what, from, to,
        copy->putInPlace(Durability::synced, to.name, force ? Existing::replace : Existing::keep),
        placing);
}

// Copies anything else (a folder with all it holds, a link) as it stands into a scrap folder
// beside the target, and puts it there whole in one step: with `force` in place of whatever
// stands there, else only where nothing is. A copy cut short never shows at the target.
void copyOther(const Place& from, const Place& to, bool force, const char* what, Placing placing) {
    checkSyncable(from, to, what);
    auto scrap = ScrapFolder::make(to.folder, to.name, ScrapFolder::Holding::copy);
    if (!scrap) {
        fail(what, from.path, to.path, errno);
    }
    const auto copied =
        platform::runtime::copyTree(from.folder, from.name, scrap->descriptor(), to.name);
    if (!copied) {
        // An entry inside that could not be copied (a FIFO, an unreadable file) is named.
        fail(copied.entry.empty() ? what
                                  : what + (": cannot copy " + (from.path / copied.entry).string()),
             from.path, to.path, copied.error);
    }
    reached(TransferStep::copyWritten, what, from.path, to.path);
    checkRenamed(
        what, from, to,
        scrap->place(to.name, to.folder, to.name, force ? Existing::replace : Existing::keep),
        placing);
    // Its name on the disk too before anyone acts on it: a move removes its source next.
    if (!platform::runtime::syncFolder(to.folder)) {
        fail(what, from.path, to.path, errno);
    }
}

// Copies the item to its target; a source that cannot be read fails before anything is made.
void copyItem(const Place& from, const Place& to, bool force, const char* what) {
    const auto file = openRegularFile(from.folder, from.name);
    if (file) {
        copyFile(from, file.get(), to, force, what, Placing::copy);
    } else if (errno == EINVAL || errno == ELOOP) { // a folder, a link…
        copyOther(from, to, force, what, Placing::copy);
    } else {
        fail(what, from.path, to.path, errno);
    }
}

// Fails a move whose item is in place at the target, but whose source could not be wholly
// removed: what is left of it goes back to its path, as a move leaves it there, or, where another
// item took the path meanwhile, stays aside; the error says where it is.
[[noreturn]] void failLeftOf(const char* what, const FilePath& source, const FilePath& target,
                             AsideItem& left) {
    const int error = errno;
    const auto at = left.putBack() ? source.string()
                                   : (source.dir() / left.place()).string() +
                                         ", as another item took its path meanwhile";
    fail(std::string(what) + ": the item was moved to " + target.string() +
             ", but what of its source could not be removed stays at " + at,
         source, target, error);
}

// Removes the source of a move once its copy is in place, only while it is what was copied: it
// is taken off its path in one step that replaces nothing, looked at where no one else's rename
// reaches it, and removed, or put back when it is another item or was written to since the copy
// began (the move then fails, and both stay). A file put at the path meanwhile stays whatever
// happens.
void removeMoved(const Place& source, const ItemState& copied, const FilePath& target,
                 const char* what) {
    reached(TransferStep::copyPlaced, what, source.path, target);
    auto aside = AsideItem::take(source.folder, source.name);
    if (!aside) {
        fail(std::string(what) + ": the item was copied to " + target.string() +
                 ", but its source cannot be removed; it stays where it is",
             source.path, target, errno);
    }
    reached(TransferStep::sourceTakenOff, what, source.path, target);
    if (ItemState::of(aside->folder(), aside->name()) == copied) {
        if (!aside->remove()) {
            failLeftOf(what, source.path, target, *aside);
        }
        return;
    }
    if (!aside->putBack()) {
        fail(std::string(what) +
                 ": it changed while it was copied, and another item took its "
                 "place meanwhile; it is kept at " +
                 (source.path.dir() / aside->place()).string(),
             source.path, target, EEXIST);
    }
    fail(std::string(what) + ": it changed while it was copied; it stays where it is", source.path,
         target, EBUSY);
}

// The move of an item to another file system: copied there, then removed here while it is what
// was copied.
void moveAcross(const Place& from, const FileDescriptor& file, const Place& to, bool force) {
    const auto before =
        file ? ItemState::ofOpen(file.get()) : ItemState::of(from.folder, from.name);
    if (!before) {
        fail("move", from.path, to.path, errno);
    }
    if (file) {
        copyFile(from, file.get(), to, force, "move", Placing::copyOfMove);
    } else {
        copyOther(from, to, force, "move", Placing::copyOfMove);
    }
    removeMoved(from, *before, to.path, "move");
}

// The move of an item once its target is known: one rename on its own file system (with
// `force` in place of whatever stands there, a folder too), else copied and removed.
void moveItem(const Place& from, const Place& to, bool force, const char* what) {
    const auto file = openRegularFile(from.folder, from.name);
    const auto renamed =
        force ? platform::runtime::renameReplacing(from.folder, from.name, to.folder, to.name,
                                                   Origin::existing)
              : platform::runtime::renameKeeping(from.folder, from.name, to.folder, to.name);
    if (renamed.error == EXDEV) {
        moveAcross(from, file, to, force);
    } else {
        checkRenamed(what, from, to, renamed, Placing::item);
    }
}

using Operation = void (*)(const Place& from, const Place& to, bool force, const char* what);

// Copies or moves the item to the target itself (never into a folder there), once what earlier
// operations left beside both names is back.
void transferTo(const Place& source, const Place& target, bool force, const char* what,
                Operation operation) {
    // A folder copied into itself would copy its own copy without end, and replacing a target
    // that holds the source, or that the source links to, would remove the source or what it
    // stands for.
    if (liesInside(target.path, source.path) ||
        (force && removalReachesSource(target.path, source.path))) {
        fail(what, source.path, target.path, EINVAL);
    }
    if (!source.path.exists()) {
        fail(what, source.path, target.path, ENOENT);
    }
    if (!force && target.path.exists()) {
        fail(what, source.path, target.path, EEXIST);
    }
    operation(source, target, force, what);
}

FilePath transfer(const FilePath& source, const FilePath& destination, bool force, const char* what,
                  Operation operation) {
    // The destination is the source (a folder too): asked before the name is appended, or a
    // folder would be copied into itself.
    if (isSameItem(source, destination)) {
        return source;
    }
    // What earlier operations left aside on these names comes back before anything is decided on
    // them: a folder that lay aside is a folder again, to go into, not to replace.
    const auto from = Place::of(source, what);
    auto to = Place::of(destination, what);
    clearBeside(from);
    clearBeside(to);
    if (destination.isDirectory()) {
        const auto target = destination / source.name();
        if (isSameItem(source, target)) {
            return source;
        }
        to = Place::of(target, what);
        clearBeside(to);
    }
    transferTo(from, to, force, what, operation);
    return to.path;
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

// Clears what backups and restores cut short (a crash, a kill) left in the backup folder, whatever
// name they were made for: a backup whose name looks like a temporary stays.
void clearBackups(const PrivateFolder& folder) {
    sayWhereItemsLie(
        FilePath(folder.path()),
        platform::runtime::clearAbandoned(folder.descriptor(), {}, [](std::string_view entry) {
            return digestInName(std::string(entry)).has_value();
        }));
}

// Copies the regular file open as `source` into the backup folder: written aside beside the
// name, then renamed onto the name of the content it copied (another than `name` when the file
// changed since it was named), in place of whatever stands there, so that a name only ever holds
// a whole copy. Returns the name the copy took.
std::string copyIn(const FilePath& path, int source, const PrivateFolder& folder,
                   const std::string& name) {
    const FilePath backups(folder.path());
    auto copy = hashedCopyBeside(source, folder.descriptor(), name);
    if (!copy) {
        fail("backup", path, backups / name, errno);
    }
    auto& [file, digest] = *copy;
    reached(TransferStep::copyWritten, "backup", path, backups / name);
    rememberDigest(path, digest);
    const auto copied = nameFor(path, digest);
    if (!file.putInPlace(Durability::synced, copied)) {
        fail("backup", path, backups / copied, errno);
    }
    return copied;
}

// Puts the file (with `move`, the file itself) into the backup folder under the name, or under
// the name of the content copied, in place of what stands there only once it is whole; returns
// the name it took. A regular file is copied, on its own file system too, and with `move`
// removed only once the copy is in place: what is in the backup folder is then a file no one
// else holds open, whose bytes are the ones its name says. A source that is missing or cannot
// be read fails before anything is touched.
std::string put(const Place& home, const PrivateFolder& folder, const std::string& name,
                BackupOperation operation) {
    const auto& path = home.path;
    const auto target = Place::in(folder, name);
    const auto source = openRegularFile(home.folder, home.name);
    if (!source && errno != EINVAL && errno != ELOOP) {
        fail("backup", path, target.path, errno);
    }
    if (!source) { // a folder, a link or another item goes as it is
        transferTo(home, target, true, "backup",
                   operation == BackupOperation::copy ? copyItem : moveItem);
        return name;
    }
    const auto before = ItemState::ofOpen(source.get());
    if (!before) {
        fail("backup", path, target.path, errno);
    }
    const auto copied = copyIn(path, source.get(), folder, name);
    if (operation == BackupOperation::move) {
        removeMoved(home, *before, FilePath(folder.path()) / copied, "backup");
    }
    return copied;
}

} // namespace

void rm(const FilePath& path) {
    const auto [folder, name] = openFolderOf(AT_FDCWD, path.string());
    if (folder && platform::runtime::removeItem(folder.get(), name)) {
        return;
    }
    if (errno != ENOENT) {
        fail("rm", path, path, errno);
    }
}

FilePath copy(const FilePath& source, const FilePath& destination, bool force) {
    return transfer(source, destination, force, "copy", copyItem);
}

FilePath move(const FilePath& source, const FilePath& destination, bool force) {
    return transfer(source, destination, force, "move", moveItem);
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
        clearBackups(*folder);
        // What a copy or move of the path cut short left beside the file.
        const auto home = Place::of(path, "backup");
        clearBeside(home);
        auto name = backupName(path);
        if (!isBackupEntry(name)) {
            throw std::runtime_error("the name \"" + name + "\" cannot name a backup");
        }
        if (force || !holdsWhatItsNameSays(*folder, name)) {
            name = put(home, *folder, name, operation);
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
        clearBackups(*folder);
        // What a copy or move of the path cut short left beside the file.
        clearBeside(Place::of(path, "restore"));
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
