#pragma once

#include <string>
#include <vector>

namespace kelvara {

// Replaces the process image by the executable with the argument vector [path, arguments...],
// with the caller's signal mask less the termination signals (blocked here only so that one
// thread takes them, `platform::runtime::Termination`). Returns only by throwing `POSIXError`
// with the path and the system's error number.
[[noreturn]] void execv(const std::string& path, const std::vector<std::string>& arguments);

} // namespace kelvara
