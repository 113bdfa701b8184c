#include "platform/runtime/AsideName.hpp"

#include <array>
#include <climits>
#include <cstdint>
#include <random>

namespace platform::runtime {
namespace {

constexpr std::size_t randomLength = 6;
constexpr std::string_view marker = ".kelvara-";
constexpr std::array<std::string_view, 2> kinds = {"scrap", "aside"}; // as `Beside` orders them
constexpr std::size_t kindLength = 5;
// The dot before the name, the marker, the kind, the dash and the random suffix.
constexpr std::size_t fixedLength = 1 + marker.size() + kindLength + 1 + randomLength;
constexpr std::size_t digestLength = 1 + 16; // "~" and 64 bits in hexadecimal
constexpr std::string_view alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// FNV-1a: the same 64 bits for a name in every process and build.
std::uint64_t digestOf(std::string_view name) {
    std::uint64_t hash = 0xcbf29ce484222325;
    for (const unsigned char byte : name) {
        hash = (hash ^ byte) * 0x100000001b3;
    }
    return hash;
}

// The name as it stands in the names beside it: whole where it fits, else as much of it as fits,
// ending before a character's continuation bytes, and the digest of the whole.
std::string fitted(std::string_view name) {
    constexpr std::size_t room = NAME_MAX - fixedLength;
    if (name.size() <= room) {
        return std::string(name);
    }
    std::size_t end = room - digestLength;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
        --end;
    }
    constexpr std::string_view hexadecimal = "0123456789abcdef";
    std::string cut(name.substr(0, end));
    cut += '~';
    const auto digest = digestOf(name);
    for (int shift = 60; shift >= 0; shift -= 4) {
        cut += hexadecimal[(digest >> shift) & 0xF];
    }
    return cut;
}

} // namespace

std::string nameBeside(std::string_view name, Beside kind) {
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string beside = "." + fitted(name);
    beside += marker;
    beside += kinds[static_cast<std::size_t>(kind)];
    beside += '-';
    for (std::size_t i = 0; i < randomLength; ++i) {
        beside += alphabet[pick(random)];
    }
    return beside;
}

std::optional<Beside> besideKind(std::string_view entry, std::string_view name) {
    if (entry.size() <= fixedLength || entry.front() != '.') {
        return std::nullopt;
    }
    const auto suffix = entry.substr(entry.size() - randomLength);
    const auto tail = entry.substr(entry.size() - fixedLength + 1, fixedLength - randomLength - 1);
    const auto base = entry.substr(1, entry.size() - fixedLength);
    if (suffix.find_first_not_of(alphabet) != std::string_view::npos || !tail.starts_with(marker) ||
        tail.back() != '-' || (!name.empty() && base != fitted(name))) {
        return std::nullopt;
    }
    for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
        if (tail.substr(marker.size(), kindLength) == kinds[kind]) {
            return static_cast<Beside>(kind);
        }
    }
    return std::nullopt;
}

} // namespace platform::runtime
