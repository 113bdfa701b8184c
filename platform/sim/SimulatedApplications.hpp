#pragma once

#include "platform/apps/ApplicationService.hpp"

#include <map>
#include <mutex>

namespace platform::sim {

// Other applications' bundles and process details on the simulated desktop, set by tests.
// It counts how often a process was asked for its activation policy. A bundle's icon is the
// PNG file its "CFBundleIconFile" names in the bundle's Contents/Resources folder (".png" is
// added to a name without extension), else the generic application image.
class SimulatedApplications : public apps::ApplicationService {
public:
    static SimulatedApplications& shared();

    std::optional<apps::Bundle> openBundle(const std::string& path) override;
    apps::ProcessDetails details(std::int32_t processIdentifier) override;
    apps::ActivationPolicy activationPolicy(std::int32_t processIdentifier) override;
    render::Image icon(const std::string& path) override;

    void addBundle(apps::Bundle bundle);
    void setDetails(std::int32_t processIdentifier, apps::ProcessDetails details);
    void setActivationPolicy(std::int32_t processIdentifier, apps::ActivationPolicy policy);
    int policyQueries(std::int32_t processIdentifier) const;
    int bundleOpenings(const std::string& path) const;

private:
    std::optional<std::string> iconFile(const std::string& path) const;

    mutable std::mutex mutex_;
    std::map<std::string, apps::Bundle> bundles_;
    std::map<std::int32_t, apps::ProcessDetails> details_;
    std::map<std::int32_t, apps::ActivationPolicy> policies_;
    std::map<std::int32_t, int> policyQueries_;
    std::map<std::string, int> bundleOpenings_;
};

} // namespace platform::sim
