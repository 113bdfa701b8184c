#pragma once

#include "foundation/ByteText.hpp"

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
// SHA-256 of a file's whole content; absent when the file cannot be read (missing, a
// directory, no permission).
std::optional<std::string> fileSha256(const std::string& path);

} // namespace kelvara
