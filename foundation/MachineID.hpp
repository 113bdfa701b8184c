#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kelvara {

// A stable, anonymous identifier of the computer: 28 characters, standard base64 of 20 digest
// bytes with "/" and "+" replaced by ".". Made from the machine's serial, which never leaves
// the process, or from random bytes when there is none.
//
// The serial is the system's machine identifier (/etc/machine-id, else the D-Bus copy of it):
// readable without root and fixed for the installation, unlike the firmware serial, which
// only root may read.
const std::string& machineID();

// The files that may hold the serial, tried in order: the first whose first line holds more
// than white space gives it.
using SerialSources = std::vector<std::filesystem::path>;
const SerialSources& systemSerialSources();

std::optional<std::string> serialNumberHash(const SerialSources& sources = systemSerialSources());
std::string randomHash();
// What machineID is made of: the serial's identifier, else a random one (another with every
// call, as with every start of a process on such a machine).
std::string machineIDFrom(const SerialSources& sources);
// The identifier of a serial, trimmed of white space and line breaks at both ends.
std::string identifierOfSerial(const std::string& serial);

} // namespace kelvara
