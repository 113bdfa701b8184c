#pragma once

#include <optional>
#include <string>

namespace kelvara {

// A stable, anonymous identifier of the computer: 28 characters, standard base64 of 20 digest
// bytes with "/" and "+" replaced by ".". Made from the machine's serial, which never leaves
// the process, or from random bytes when there is none.
//
// The serial is the system's machine identifier (/etc/machine-id, else the D-Bus copy of it):
// readable without root and fixed for the installation, unlike the firmware serial, which
// only root may read.
const std::string& machineID();

std::optional<std::string> serialNumberHash();
std::string randomHash();
// The identifier of a serial, trimmed of white space and line breaks at both ends.
std::string identifierOfSerial(const std::string& serial);

} // namespace kelvara
