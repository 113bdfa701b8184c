#pragma once

#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace platform::runtime {

// What an item (a file, a link, a folder with all it holds) is, as far as its writers can change
// it: which file each part of it is and where it lies in the item, and, for all but folders (whose
// own entries are compared instead), its size and modification time. So two looks at an item
// differ when anything was written to it, added to it or removed from it between them. A write
// that follows a look changes the modification time however soon it comes: the file systems of
// Linux 6.13 and later (ext4, XFS, Btrfs, tmpfs) give it a time finer than their clock's tick;
// elsewhere a write within one tick of the look that keeps the size goes unseen. What changes
// neither size nor modification time goes unseen everywhere: stores through a shared writable
// mapping whose pages were already dirty (the time moves only when a clean page is first
// written), and a write whose modification time was then put back.
class ItemState {
public:
    // The item of that name in the folder (AT_FDCWD: a path), a link as itself; nothing, with
    // errno set, when some of it cannot be looked at.
    static std::optional<ItemState> of(int folder, const std::string& name);
    // The file open as the descriptor.
    static std::optional<ItemState> ofOpen(int file);

    bool operator==(const ItemState&) const = default;

private:
    struct Part {
        std::string place; // below the item; empty for the item itself
        dev_t device = 0;
        ino_t inode = 0;
        mode_t type = 0;
        off_t size = 0;
        long long modifiedSeconds = 0, modifiedNanoseconds = 0;
        bool operator==(const Part&) const = default;
    };
    static Part partOf(std::string place, const struct stat& info);
    static bool gather(int folder, const std::string& name, const std::string& place,
                       std::vector<Part>& parts);

    std::vector<Part> parts_;
};

} // namespace platform::runtime
