#pragma once

#include <string>

namespace kelvara {

// The system's message for an error number followed by the number in parentheses:
// "No such file or directory (2)". Never fails: an unknown number gives "unknown error N",
// and a failure of the message lookup itself gives a "fatal: strerror_r: ..." text.
std::string errnoText(int error);

} // namespace kelvara
