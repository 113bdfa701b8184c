#pragma once

#include "platform/appkit/Workspace.hpp"

#include <set>
#include <string>
#include <vector>

namespace noctavo {

// The other display applications that also write gamma tables: f.lux; Orbelle (two
// editions); a monitor-control application (two editions); a gamma-control application
// (versions 6 and 5); a display manager.
const std::set<std::string>& conflictingGammaApps();

// The conflicting applications among those running (those without a bundle identifier are
// skipped).
std::set<std::string>
runningGammaApps(const std::vector<platform::appkit::RunningApplication>& apps);
bool isGammaAppRunning();

} // namespace noctavo
