#pragma once

#include "platform/apps/ApplicationService.hpp"

#include <map>
#include <mutex>

namespace platform::sim {

// Other applications' bundles and process details on the simulated desktop, set by tests.
// It counts how often a process was asked for its activation policy.
class SimulatedApplications : public apps::ApplicationService {
public:
    static SimulatedApplications& shared();

    std::optional<apps::Bundle> openBundle(const std::string& path) override;
    apps::ProcessDetails details(std::int32_t processIdentifier) override;
    apps::ActivationPolicy activationPolicy(std::int32_t processIdentifier) override;

    void addBundle(apps::Bundle bundle);
    void setDetails(std::int32_t processIdentifier, apps::ProcessDetails details);
    void setActivationPolicy(std::int32_t processIdentifier, apps::ActivationPolicy policy);
    int policyQueries(std::int32_t processIdentifier) const;
    int bundleOpenings(const std::string& path) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, apps::Bundle> bundles_;
    std::map<std::int32_t, apps::ProcessDetails> details_;
    std::map<std::int32_t, apps::ActivationPolicy> policies_;
    std::map<std::int32_t, int> policyQueries_;
    std::map<std::string, int> bundleOpenings_;
};

} // namespace platform::sim
