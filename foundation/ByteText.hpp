#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

// The library's byte buffer (`Data`) is a plain byte vector: a list of bytes already is its
// data, and a digest's bytes are too. `Bytes` views a buffer, or any other run of bytes,
// without copying it.
using Data = std::vector<std::uint8_t>;
using Bytes = std::span<const std::uint8_t>;

// One byte as two lower-case hexadecimal digits: 171 gives "ab".
std::string hex(std::uint8_t byte);
// A printable ASCII byte (32...126) as its character, any other byte as two hex digits.
std::string printable(std::uint8_t byte);
// One byte through a printf-style format with a single integer conversion ("%02hhx"). A
// format with any other conversion, or with more or fewer than one, stops the process.
std::string formatted(std::uint8_t byte, std::string_view format);

// The bytes as hexadecimal digits, two per byte, without separator.
std::string hex(Bytes bytes, bool uppercase);
std::vector<std::string> hexBytes(Bytes bytes);
std::string hexString(Bytes bytes, std::string_view separator, bool urlSafe);

std::optional<std::string> utf8String(Bytes bytes);
// Standard base64 with padding and no line breaks.
std::string base64String(Bytes bytes, bool urlSafe);

// Percent-encoding that keeps ASCII letters and digits only; every other byte of the UTF-8
// text becomes "%" and two upper-case hex digits.
std::string percentEncoded(std::string_view text);

// The bytes as text, by the first rule that applies: base64; hex digits joined with the
// separator; the UTF-8 text; each byte as the character of that code point (Latin-1), joined
// with the separator. With `urlSafe` the result is then percent-encoded.
std::string str(Bytes bytes, bool hex, bool base64, bool urlSafe, std::string_view separator);
std::string str(Bytes bytes, std::string_view separator);

} // namespace kelvara
