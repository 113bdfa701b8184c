#pragma once

#include <string>

namespace platform::runtime {

// The system's message for an error number, with the number: "No such file or directory (2)".
std::string errorText(int error);

} // namespace platform::runtime
