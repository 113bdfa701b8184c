/*
 * Checks whether any application from a fixed set of bundle identifiers that also write gamma
 * tables is running. The set is built once, and each check asks the workspace for its running
 * applications afresh.
 */
#include "engine/ConflictingGammaApps.hpp"

namespace noctavo {

const std::set<std::string>& conflictingGammaApps() {
    // Allocated once and never freed, so the returned reference stays valid even during static
    // destruction.
    static const auto* apps = new std::set<std::string>{
        "org.justgetflux.flux",
        "com.kelvara.Orbelle",
        "com.kelvara.Orbelle-setapp",
        "com.monitorcontrol.MonitorControl",
        "com.monitorcontrol.MonitorControlLite",
        "com.gammashift.GammaControl6",
        "com.gammashift.GammaControl5",
        "com.displaybuddy.DisplayManager",
    };
    return *apps;
}

std::set<std::string>
runningGammaApps(const std::vector<platform::appkit::RunningApplication>& apps) {
    std::set<std::string> running;
    for (const auto& app : apps) {
        if (app.bundleIdentifier && conflictingGammaApps().contains(*app.bundleIdentifier)) {
            running.insert(*app.bundleIdentifier);
        }
    }
    return running;
}

bool isGammaAppRunning() {
    return !runningGammaApps(platform::appkit::Workspace::shared().runningApplications()).empty();
}

} // namespace noctavo
