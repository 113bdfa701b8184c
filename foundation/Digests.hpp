#pragma once

#include "foundation/ByteText.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelvara {

// Contents named by their digest, as lower-case hexadecimal text (two digits a byte). Not for
// security: SHA-1 names texts, SHA-256 names bytes and files.

// SHA-1 of the text's UTF-8 bytes: 40 characters.
std::string sha1(std::string_view text);
// SHA-256 of the bytes: 64 characters.
std::string sha256(Bytes bytes);
// The raw 32 bytes of SHA-256 of the bytes.
Data sha256Digest(Bytes bytes);

// SHA-256 of a file's whole content, read a chunk of fixed size at a time; absent when the
// path is not a regular file itself (missing, a link, a folder, a FIFO, a device) or cannot be
// read. Nothing waits for a writer.
std::optional<std::string> fileSha256(const std::string& path);
// SHA-256 of what is left to read from the descriptor, a chunk of fixed size at a time, each
// chunk also handed to `each` (a copy that hashes what it copies); absent on a read error, or
// when `each` returns false.
using ChunkHandler = std::function<bool(std::string_view chunk)>;
std::optional<std::string> streamSha256(int fd, const ChunkHandler& each = {});

} // namespace kelvara
