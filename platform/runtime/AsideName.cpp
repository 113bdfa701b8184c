#include "platform/runtime/AsideName.hpp"

#include <climits>
#include <random>

namespace platform::runtime {
namespace {

constexpr std::size_t randomLength = 6;
// The dot before the name, the dot before the suffix and the suffix.
constexpr std::size_t fixedLength = 2 + randomLength;
constexpr std::string_view alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// As much of the name as fits beside the fixed part, ending before a character's continuation
// bytes.
std::string_view fitted(std::string_view name) {
    constexpr std::size_t room = NAME_MAX - fixedLength;
    if (name.size() <= room) {
        return name;
    }
    std::size_t end = room;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
        --end;
    }
    return name.substr(0, end);
}

bool isRandomSuffix(std::string_view text) {
    return text.size() == randomLength && text.find_first_not_of(alphabet) == std::string::npos;
}

} // namespace

std::string asideName(std::string_view name) {
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string aside = "." + std::string(fitted(name)) + ".";
    for (std::size_t i = 0; i < randomLength; ++i) {
        aside += alphabet[pick(random)];
    }
    return aside;
}

bool isAsideNameOf(std::string_view entry, std::string_view name) {
    if (entry.size() <= fixedLength || entry.front() != '.' ||
        entry[entry.size() - randomLength - 1] != '.' ||
        !isRandomSuffix(entry.substr(entry.size() - randomLength))) {
        return false;
    }
    return name.empty() || entry.substr(1, entry.size() - fixedLength) == fitted(name);
}

} // namespace platform::runtime
