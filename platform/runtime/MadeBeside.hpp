#pragma once

#include "platform/runtime/AsideName.hpp"
#include "platform/runtime/FileDescriptor.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::runtime {

// What is made beside a name while an item is replaced, moved or removed (`nameBeside`), held by
// its maker, and cleared once its maker died in the middle of its work.

// Takes the lock that tells `clearAbandoned` the item just made beside a name is in use, for as
// long as the descriptor stays open. False when a cleaner took it first (it holds the lock, or
// removed the item already): the maker starts again under another name. On a file system
// without locks nothing is ever cleared, so the item is safe there too.
bool claimMade(const FileDescriptor& made);

// A new folder of that kind beside `name` in the folder, private to the user (0700 whatever the
// umask) and claimed (`claimMade`); its name goes to `madeName`. Owns nothing, errno set, when
// it cannot be made.
FileDescriptor makeFolderBeside(int folder, std::string_view name, Beside kind,
                                std::string& madeName);

// Clears what makers that died left beside `name` in the folder (beside every name when
// `name` is empty): removes what was scrap (a copy not yet in place, an item on its way out),
// and puts each item that lay aside back at its name where nothing stands there. Only names
// made by `nameBeside` are looked at, only files and folders, and only while no process holds
// the lock their maker took; everything else stays, and so does what `spare` picks out (files
// of the folder's own that only look like such a name). Scrap goes through the descriptor that
// holds its lock (`removeHeld`), and only where no one but the folder's owner may rename
// entries: in a folder its group or others may write to, without the sticky bit, another user
// could have given a folder of the user's such a name, so nothing is removed there. Returns
// where items lie that could not go back because something else took their name:
// "<folder beside it>/<its name>", relative to the folder.
std::vector<std::string>
clearAbandoned(int folder, std::string_view name = {},
               const std::function<bool(std::string_view entry)>& spare = {});
// The same in the folder at the path; nothing when it cannot be opened.
std::vector<std::string> clearAbandoned(const std::string& folderPath, std::string_view name = {});

} // namespace platform::runtime
