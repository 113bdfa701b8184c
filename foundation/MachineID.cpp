/*
 * Derives the machine identifier: the first usable line of the serial files is trimmed and hashed,
 * or, failing that, 32 random bytes are hashed; machineID() keeps the first result for the life of
 * the process.
 */
#include "foundation/MachineID.hpp"

#include "foundation/ByteText.hpp"
#include "foundation/Digests.hpp"

#include <algorithm>
#include <fstream>
#include <random>

namespace kelvara {
namespace {

constexpr const char* whitespace = " \t\n\r\v\f";

std::string identifierOfBytes(Bytes bytes) {
    const auto digest = sha256Digest(bytes);
    // Only the first 20 of the 32 SHA-256 bytes are encoded, and the two replacements keep '/' and
    // '+' out of the text.
    auto text = base64String(Bytes(digest.data(), 20), false);
    std::replace(text.begin(), text.end(), '/', '.');
    std::replace(text.begin(), text.end(), '+', '.');
    return text;
}

std::optional<std::string> readSerial(const SerialSources& sources) {
    for (const auto& path : sources) {
        std::ifstream file(path);
        std::string line;
        // A file that cannot be opened fails getline and the next path is tried; the line returned
        // still carries its surrounding white space.
        if (std::getline(file, line) && line.find_first_not_of(whitespace) != std::string::npos) {
            return line;
        }
    }
    return std::nullopt;
}

} // namespace

const SerialSources& systemSerialSources() {
    static const auto* sources = new SerialSources{"/etc/machine-id", "/var/lib/dbus/machine-id"};
    return *sources;
}

std::string identifierOfSerial(const std::string& serial) {
    const auto first = serial.find_first_not_of(whitespace);
    const auto trimmed =
        first == std::string::npos
            ? std::string()
            : serial.substr(first, serial.find_last_not_of(whitespace) - first + 1);
    return identifierOfBytes(
        Bytes(reinterpret_cast<const std::uint8_t*>(trimmed.data()), trimmed.size()));
}

std::optional<std::string> serialNumberHash(const SerialSources& sources) {
    const auto serial = readSerial(sources);
    return serial ? std::optional(identifierOfSerial(*serial)) : std::nullopt;
}

std::string randomHash() {
    std::random_device source; // the system's secure random source on Linux
    std::uniform_int_distribution<std::uint64_t> any;
    Data bytes;
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t number = any(source);
        for (int shift = 0; shift < 64; shift += 8) {
            // Lowest byte first, eight bytes per number, 32 bytes in all.
            bytes.push_back(static_cast<std::uint8_t>(number >> shift));
        }
    }
    return identifierOfBytes(bytes);
}

std::string machineIDFrom(const SerialSources& sources) {
    auto serial = serialNumberHash(sources);
    return serial ? *serial : randomHash();
}

const std::string& machineID() {
    // A function-local static is computed once, on the first call, with concurrent first calls
    // waiting, so a random fallback stays fixed within one process.
    static const std::string id = machineIDFrom(systemSerialSources());
    return id;
}

} // namespace kelvara
