/*
 * Renders bytes as text: hex digits, printable characters, printf output, base64, UTF-8 or Latin-1
 * characters, with optional percent-encoding of the result. The private helpers do the shared
 * work. appendHex writes one byte's two digits. intFormat checks and rewrites a caller's format
 * before snprintf sees it. join puts the separator between parts. The str overloads pick one
 * rendering and percent-encode once at the end.
 */
#include "foundation/ByteText.hpp"

#include "foundation/UnicodeText.hpp"
#include "platform/runtime/Precondition.hpp"

#include <cstdio>

namespace kelvara {

namespace {

constexpr std::string_view lowerDigits = "0123456789abcdef";
constexpr std::string_view upperDigits = "0123456789ABCDEF";

// High nibble first, so 171 (0xAB) appends "a" then "b".
void appendHex(std::string& text, std::uint8_t byte, std::string_view digits) {
    text += digits[byte >> 4];
    text += digits[byte & 0xF];
}

bool isAsciiAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        text += parts[i];
    }
    return text;
}

// Rewrites a one-conversion integer format so that it takes a plain int: length modifiers
// are dropped, so no width of argument can be misread.
std::string intFormat(std::string_view format) {
    std::string result;
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        result += format[i];
        if (format[i] != '%') {
            continue;
        }
        // "%%" is a literal percent and is copied whole without counting as a conversion.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            result += format[++i];
            continue;
        }
        ++i;
        while (i < format.size() &&
               std::string_view("-+ #0'").find(format[i]) != std::string_view::npos) {
            result += format[i++];
        }
        while (i < format.size() && ((format[i] >= '0' && format[i] <= '9') || format[i] == '.')) {
            result += format[i++];
        }
        // Length modifiers are skipped, so "%02hhx" becomes "%02x", which matches the int passed
        // by formatted.
        while (i < format.size() &&
               std::string_view("hljzt").find(format[i]) != std::string_view::npos) {
            ++i;
        }
        // A star width, "%s", or a '%' at the very end reaches here without an integer conversion
        // and stops the process.
        platform::precondition(i < format.size() && std::string_view("diouxXc").find(format[i]) !=
                                                        std::string_view::npos,
                               "a byte format needs an integer conversion");
        result += format[i];
        ++conversions;
    }
    platform::precondition(conversions == 1, "a byte format needs exactly one conversion");
    return result;
}

} // namespace

std::string hex(std::uint8_t byte) {
    std::string text;
    appendHex(text, byte, lowerDigits);
    return text;
}

std::string printable(std::uint8_t byte) {
    if (byte >= 32 && byte <= 126) {
        return std::string(1, static_cast<char>(byte));
    }
    return hex(byte);
}

std::string formatted(std::uint8_t byte, std::string_view format) {
    const std::string checked = intFormat(format);
    // The first snprintf, with no buffer, only measures. The buffer gets one more byte for the
    // terminator, which the resize then drops. For example, 10 with "%02hhx" runs as "%02x" and
    // gives "0a".
    const int length = std::snprintf(nullptr, 0, checked.c_str(), static_cast<int>(byte));
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), checked.c_str(), static_cast<int>(byte));
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string hex(Bytes bytes, bool uppercase) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const auto byte : bytes) {
        appendHex(text, byte, uppercase ? upperDigits : lowerDigits);
    }
    return text;
}

std::vector<std::string> hexBytes(Bytes bytes) {
    std::vector<std::string> parts;
    parts.reserve(bytes.size());
    for (const auto byte : bytes) {
        parts.push_back(hex(byte));
    }
    return parts;
}

std::string hexString(Bytes bytes, std::string_view separator, bool urlSafe) {
    // The separator is joined in before encoding, so with urlSafe a ":" separator comes out as
    // "%3A".
    const auto text = join(hexBytes(bytes), separator);
    return urlSafe ? percentEncoded(text) : text;
}

std::optional<std::string> utf8String(Bytes bytes) {
    if (!isValidUtf8(bytes)) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string base64String(Bytes bytes, bool urlSafe) {
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // There are four characters for each started group of three bytes, so 4 bytes reserve 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (left > 1) {
            group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        }
        if (left > 2) {
            group |= bytes[i + 2];
        }
        text += alphabet[(group >> 18) & 0x3F];
        text += alphabet[(group >> 12) & 0x3F];
        // A short last group is padded: one byte left gives two characters and "==", two give
        // three and "=". A lone 0xFF gives "/w==".
        text += left > 1 ? alphabet[(group >> 6) & 0x3F] : '=';
        text += left > 2 ? alphabet[group & 0x3F] : '=';
    }
    // Encoding here also turns "+", "/" and "=" into "%2B", "%2F" and "%3D".
    return urlSafe ? percentEncoded(text) : text;
}

std::string percentEncoded(std::string_view text) {
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        // Each byte of a multi-byte UTF-8 character is encoded on its own, so a space gives "%20".
        if (isAsciiAlphanumeric(c)) {
            encoded += c;
        } else {
            encoded += '%';
            appendHex(encoded, static_cast<std::uint8_t>(c), upperDigits);
        }
    }
    return encoded;
}

std::string str(Bytes bytes, bool hex, bool base64, bool urlSafe, std::string_view separator) {
    std::string text;
    // Base64 is produced without encoding so that the single encoding at the end is not applied
    // twice.
    if (base64) {
        text = base64String(bytes, false);
    } else if (hex) {
        text = join(hexBytes(bytes), separator);
    } else if (auto decoded = utf8String(bytes)) {
        text = std::move(*decoded);
    } else {
        // The fallback maps each byte to the code point of the same value, so 0xE9 becomes "é",
        // two UTF-8 bytes. Unlike the UTF-8 branch, it puts the separator between characters.
        std::vector<std::string> latin1;
        latin1.reserve(bytes.size());
        for (const auto byte : bytes) {
            latin1.emplace_back();
            appendUtf8(latin1.back(), static_cast<char32_t>(byte));
        }
        text = join(latin1, separator);
    }
    return urlSafe ? percentEncoded(text) : text;
}

std::string str(Bytes bytes, std::string_view separator) {
    // Always percent-encodes, and the separator matters only for bytes that are not valid UTF-8.
    return str(bytes, false, false, true, separator);
}

} // namespace kelvara
