#pragma once

#include <string>

namespace platform::runtime {

// Renames of an item (a file, a link, a folder…) that never lose what stands at their target,
// nor the item itself.

// What a rename did: nothing went wrong (true), or the error, also left in errno. An item that
// could go neither to its place nor back to its name lies aside, and the answer says where, as a
// path relative to the folder of that name: the item renamed (beside its name in `fromFolder`),
// and what stood at the target (beside the target in `toFolder`; also when the item went in
// place, and the old one could not be wholly removed; where a made item was exchanged with it
// and it cannot even be taken aside, it stays where the item lay, and the answer is the item's
// own name `from`, in `fromFolder`).
struct Renamed {
    int error = 0;
    std::string itemKeptAt;
    std::string oldKeptAt;
    explicit operator bool() const { return error == 0; }
};

// Whether putting an item in place may replace what stands at its name.
enum class Existing {
    replace, // whatever stands there, a folder with all it holds too, gives way
    keep,    // the item goes in place only where nothing is; EEXIST otherwise
};

// What a rename's item is to the one who renames it.
enum class Origin {
    made,     // new, made aside where no one else reaches it (a copy): it may take the old one's
              // place there for a moment
    existing, // an item of its own, which never shows anywhere but at its name or its target
};

// Renames `from` in its folder to `to` in its (AT_FDCWD: paths) only where nothing stands at
// `to`, so that nothing there is ever lost: EEXIST otherwise. On a file system without such a
// rename (NFS), the item is taken aside (`AsideItem`) and put at `to` from there: a file by a
// second link, which refuses an existing name the same way; a folder by a rename onto an empty
// folder made for it, which nothing else can fill unnoticed (a rename refuses a folder that is
// not empty). Failing, it goes back to its name; when something took that name meanwhile it
// stays aside, and the answer says where. Killed in between, a process leaves it aside, for
// the next `clearAbandoned` of its name.
Renamed renameKeeping(int fromFolder, const std::string& from, int toFolder, const std::string& to);

// Renames `from` to `to` in place of whatever stands there, a folder with all it holds too,
// both on one file system. Where one rename replaces it (a file or a link over a file or a link;
// anything onto nothing, or over an empty folder), that is all. Else a `made` item is exchanged
// with the old one in one step, and the old one removed from where the new one lay, through a
// descriptor that held it before the exchange (`removeHeld`). Otherwise
// (and where the file system exchanges nothing), what stands at `to` is taken aside
// (`AsideItem`), the item put at `to` by a keeping rename, and the old one then removed, or put
// back when the item could not go. What of the old one cannot be removed lies aside beside `to`,
// where the answer says. Killed while the old one lies aside, a process leaves it to the next
// `clearAbandoned` of its name, which puts it back while its name is free.
Renamed renameReplacing(int fromFolder, const std::string& from, int toFolder,
                        const std::string& to, Origin origin);

// Puts an item made aside (`Origin::made`) at `to`: only where nothing stands there, or in place
// of whatever does.
Renamed renameMade(int fromFolder, const std::string& from, int toFolder, const std::string& to,
                   Existing existing);

// The system's keeping rename alone, and whether its error says the file system has none (of
// that rename, or of an exchanging one).
bool renameNoReplace(int fromFolder, const std::string& from, int toFolder, const std::string& to);
bool lacksKeepingRename(int error);

// The system's renames of either kind, where a test answers as a file system that has none
// (EINVAL); the moment a keeping rename that goes another way has taken its item aside; and the
// moment an exchange has put a made item in place, the old one lying where the item lay.
enum class RenameStep { keeping, exchanging, takenAside, exchanged };

} // namespace platform::runtime
