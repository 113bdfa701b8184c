/*
 * An in-memory application service for tests. It keys bundles by path, and process details and
 * activation policies by process identifier, all behind one mutex so calls may come from different
 * threads. Lookups of unknown keys return defaults instead of failing. openBundle and
 * activationPolicy count every call, found or not, for tests to read back.
 */
#include "platform/sim/SimulatedApplications.hpp"

#include "platform/apps/GenericApplicationIcon.hpp"

namespace platform::sim {

SimulatedApplications& SimulatedApplications::shared() {
    // The instance is allocated once and never deleted, so it stays usable during static
    // destruction.
    static auto* applications = new SimulatedApplications;
    return *applications;
}

std::optional<apps::Bundle> SimulatedApplications::openBundle(const std::string& path) {
    std::lock_guard lock(mutex_);
    ++bundleOpenings_[path];
    const auto found = bundles_.find(path);
    // Returns a copy; an unknown path still counts as an opening.
    return found == bundles_.end() ? std::nullopt : std::optional(found->second);
}

apps::ProcessDetails SimulatedApplications::details(std::int32_t processIdentifier) {
    std::lock_guard lock(mutex_);
    const auto found = details_.find(processIdentifier);
    return found == details_.end() ? apps::ProcessDetails{} : found->second;
}

apps::ActivationPolicy SimulatedApplications::activationPolicy(std::int32_t processIdentifier) {
    std::lock_guard lock(mutex_);
    ++policyQueries_[processIdentifier];
    const auto found = policies_.find(processIdentifier);
    return found == policies_.end() ? apps::ActivationPolicy::regular : found->second;
}

render::Image SimulatedApplications::icon(const std::string& path) {
    // The PNG is read outside the lock, because iconFile takes and releases it itself; a missing
    // or unreadable file falls back to the generic icon.
    if (const auto file = iconFile(path)) {
        if (auto image = render::Image::readPNG(*file)) {
            return *image;
        }
    }
    return apps::genericApplicationIcon();
}

std::optional<std::string> SimulatedApplications::iconFile(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto bundle = bundles_.find(path);
    if (bundle == bundles_.end()) {
        return std::nullopt;
    }
    const auto entry = bundle->second.info.find("CFBundleIconFile");
    const auto* name =
        entry == bundle->second.info.end() ? nullptr : entry->second.getIf<std::string>();
    // A name is a file in the bundle's resources, never a way out of them.
    if (name == nullptr || name->empty() || name->find('/') != std::string::npos || *name == "." ||
        *name == "..") {
        return std::nullopt;
    }
    // Example: "AppIcon" becomes <path>/Contents/Resources/AppIcon.png, while "AppIcon.icns" is
    // kept as named.
    const bool hasExtension = name->find('.') != std::string::npos;
    return path + "/Contents/Resources/" + *name + (hasExtension ? "" : ".png");
}

void SimulatedApplications::addBundle(apps::Bundle bundle) {
    std::lock_guard lock(mutex_);
    // The path is copied before the bundle is moved into the map; a bundle at the same path
    // replaces the earlier one.
    auto path = bundle.path;
    bundles_[path] = std::move(bundle);
}

void SimulatedApplications::setDetails(std::int32_t processIdentifier,
                                       apps::ProcessDetails details) {
    std::lock_guard lock(mutex_);
    details_[processIdentifier] = std::move(details);
}

void SimulatedApplications::setActivationPolicy(std::int32_t processIdentifier,
                                                apps::ActivationPolicy policy) {
    std::lock_guard lock(mutex_);
    policies_[processIdentifier] = policy;
}

int SimulatedApplications::policyQueries(std::int32_t processIdentifier) const {
    std::lock_guard lock(mutex_);
    const auto found = policyQueries_.find(processIdentifier);
    // A process that was never queried gives 0.
    return found == policyQueries_.end() ? 0 : found->second;
}

int SimulatedApplications::bundleOpenings(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto found = bundleOpenings_.find(path);
    return found == bundleOpenings_.end() ? 0 : found->second;
}

} // namespace platform::sim
