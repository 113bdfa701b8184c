#pragma once

#include <string>

namespace platform::runtime {

// Copies the item of that name in `fromFolder` as it stands to `to` in `toFolder` (AT_FDCWD:
// paths), where nothing may stand: a regular file with its bytes and permission bits; a link as
// a link; a folder with all it holds and its permission bits. No link is followed, and every
// file and folder of the copy is synced. False, with errno set, when some of it cannot be copied
// (EINVAL: an item that is none of these, such as a FIFO or a device); what was copied so far
// then stays, for the caller to remove: copies are made where no one sees them until whole.
bool copyTree(int fromFolder, const std::string& from, int toFolder, const std::string& to);

} // namespace platform::runtime
