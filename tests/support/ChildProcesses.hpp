#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace testsupport {

// The process ids of this process's children, running or not yet reaped.
std::vector<std::string> childProcesses();
// Waits until no child but those kept is left (a child let go runs on until it ends and is
// reaped); false when some are still there at the limit.
bool childProcessesEnd(const std::vector<std::string>& kept, std::chrono::milliseconds limit);

} // namespace testsupport
