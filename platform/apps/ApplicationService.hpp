#pragma once

#include "platform/defaults/PlistValue.hpp"
#include "platform/render/Image.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace platform::apps {

// An application bundle opened at a path: its information dictionary and its executable.
struct Bundle {
    std::string path;
    defaults::PlistValue::Dictionary info;
    std::optional<std::string> executablePath;
    bool operator==(const Bundle&) const = default;
};

enum class ActivationPolicy : int { regular = 0, accessory = 1, prohibited = 2 };

// What the system knows of a running process beyond the workspace's list.
struct ProcessDetails {
    std::optional<std::string> bundlePath;
    std::optional<double> launchDate; // seconds since 1970
};

// Other applications' bundles, icons and processes, a seam: the simulated desktop answers it. Any
// thread.
class ApplicationService {
public:
    virtual ~ApplicationService() = default;
    // Nothing when nothing at the path opens as a bundle.
    virtual std::optional<Bundle> openBundle(const std::string& path) = 0;
    virtual ProcessDetails details(std::int32_t processIdentifier) = 0;
    // Asking a process for its policy is costly: callers keep the answer.
    virtual ActivationPolicy activationPolicy(std::int32_t processIdentifier) = 0;
    // The icon the workspace shows for the file at the path: an application bundle's own
    // picture, else the platform's generic application image (`genericApplicationIcon`).
    virtual render::Image icon(const std::string& path) = 0;

    // The installed service; using it before one is installed stops the process.
    static ApplicationService& shared();
    static void install(ApplicationService& service);
};

} // namespace platform::apps
