/*
 * Delegates to runtime::replaceFile with unsynced durability; the result and errno come from it.
 */
#include "platform/files/ReplacingWrite.hpp"

#include "platform/runtime/ReplacingFile.hpp"

namespace platform::files {

bool writeReplacing(const std::string& path, std::span<const std::uint8_t> bytes) {
    return runtime::replaceFile(path, bytes, runtime::Durability::unsynced);
}

} // namespace platform::files
