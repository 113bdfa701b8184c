/*
 * Lets the user pick a folder or a file in an open panel, keeps a security-scoped bookmark of the
 * pick in the standard user defaults, and later turns that bookmark back into a path.
 * askForDirectory and askForFile differ only in the panel request they pass to runPanel, which
 * saves the bookmark through saveBookmark. loadBookmark reads from the same key that saveBookmark
 * writes, so a key given to one must also be given to the other. The start and stop calls pass
 * through to the shared sandbox grants and should be called in pairs.
 */
#include "foundation/SecurityScopedAccess.hpp"

#include "foundation/Digests.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/files/Bookmark.hpp"
#include "platform/files/OpenPanel.hpp"
#include "platform/files/SandboxGrants.hpp"

namespace kelvara {
namespace {

using platform::defaults::PlistValue;
using platform::defaults::UserDefaults;
using platform::files::ModalResponse;
using platform::files::OpenPanelRequest;

std::optional<std::string> runPanel(OpenPanelRequest request,
                                    const std::optional<std::string>& key) {
    // Every panel resolves aliases and allows a single choice of the listed types, whatever the
    // request asked for.
    request.resolvesAliases = true;
    request.allowsMultipleSelection = false;
    request.allowsOtherFileTypes = false;
    const auto result = platform::files::OpenPanelService::shared().runModal(request);
    // A cancelled panel, or a confirmed panel with no path, returns nothing and stores no
    // bookmark.
    if (result.response != ModalResponse::ok || result.paths.empty()) {
        return std::nullopt;
    }
    const auto& chosen = result.paths.front();
    // If the bookmark cannot be made, saveBookmark stores nothing, but the chosen path is still
    // returned.
    saveBookmark(chosen, key);
    return chosen;
}

} // namespace

std::string bookmarkKey(const std::optional<std::string>& path) {
    // Without a path, the key is just "-BookmarkData", so every pathless save and load shares that
    // one key.
    return (path ? sha1(*path) : std::string()) + "-BookmarkData";
}

std::optional<std::string> askForDirectory(const std::string& message, const std::string& prompt,
                                           const std::string& startFolder,
                                           const std::optional<std::string>& key) {
    return runPanel({.message = message,
                     .prompt = prompt,
                     .directory = startFolder,
                     .canChooseFiles = false,
                     .canChooseDirectories = true,
                     .allowedContentTypes = {"inode/directory"}},
                    key);
}

std::optional<std::string> askForFile(const std::string& message, const std::string& prompt,
                                      const std::string& startFolder,
                                      const std::optional<std::string>& key) {
    // Both files and directories can be chosen here, so this is the panel for a file or a folder.
    return runPanel({.message = message,
                     .prompt = prompt,
                     .directory = startFolder,
                     .canChooseFiles = true,
                     .canChooseDirectories = true,
                     .allowedContentTypes = {}},
                    key);
}

void saveBookmark(const std::string& path, const std::optional<std::string>& key) {
    const auto bookmark = platform::files::makeBookmark(path);
    if (!bookmark) {
        return;
    }
    // value_or evaluates its argument eagerly, so the path's SHA-1 is computed even when a key is
    // given.
    UserDefaults::standard().set(key.value_or(bookmarkKey(path)),
                                 PlistValue(platform::defaults::Data{*bookmark}));
}

std::optional<std::string> loadBookmark(const std::optional<std::string>& path,
                                        const std::optional<std::string>& key) {
    const auto stored = UserDefaults::standard().object(key.value_or(bookmarkKey(path)));
    // A stored value that is not data counts the same as no bookmark.
    const auto* data = stored ? stored->getIf<platform::defaults::Data>() : nullptr;
    if (data == nullptr) {
        return std::nullopt;
    }
    const auto resolved = platform::files::resolveBookmark(data->bytes);
    if (!resolved) {
        return std::nullopt;
    }
    if (resolved->isStale) {
        // When no key is given, the fresh bookmark goes under the key of the resolved path, which
        // may differ from the key of the path that was looked up.
        saveBookmark(resolved->path, key);
    }
    return resolved->path;
}

bool startAccessingSecurityScopedResource(const std::string& path) {
    return platform::files::SandboxGrants::shared().startAccessing(path);
}

void stopAccessingSecurityScopedResource(const std::string& path) {
    platform::files::SandboxGrants::shared().stopAccessing(path);
}

} // namespace kelvara
