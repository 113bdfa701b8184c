/*
 * Answers questions about running applications through the application service and keeps answers
 * that do not change during a launch. The activation policy is cached per launch under the memo
 * key. Opened bundles are cached per bundle path. Names fall back from the localised name to the
 * bundle's name, then to the executable's stem, then to the folder's name. isUpToDate compares a
 * file's modification time with the launch date and with the dates kept in the acknowledged map.
 */
#include "foundation/RunningApplications.hpp"

#include "foundation/Cache.hpp"
#include "foundation/FilePath.hpp"

#include <memory>
#include <sys/stat.h>

namespace kelvara {
namespace {

using platform::apps::ActivationPolicy;
using platform::apps::ApplicationService;

// Each cache is named after where it is made (not through std::source_location: clang 14, which
// builds the fuzz targets, cannot compile it with this standard library).
std::string cacheName(const char* file, int line) {
    // Gives a cache name such as "RunningApplications.cpp:312".
    return std::string(file) + ":" + std::to_string(line);
}

Cache<std::string, int>& activationPolicyCache() {
    // The cache is allocated once and never deleted, so it stays usable for as long as the process
    // runs.
    static auto* cache = new Cache<std::string, int>(cacheName(__FILE__, __LINE__), 0);
    return *cache;
}

Cache<std::string, std::optional<Bundle>>& bundleCache() {
    static auto* cache =
        new Cache<std::string, std::optional<Bundle>>(cacheName(__FILE__, __LINE__), 0);
    return *cache;
}

std::string withoutAll(std::string text, const std::string& part) {
    // The search starts again from the front after each removal, so pieces that join into a new
    // match are removed too: "Foo.a.apppp" becomes "Foo.app" and then "Foo".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part)) {
        text.erase(at, part.size());
    }
    return text;
}

std::optional<double> modificationDate(const std::string& path) {
    struct stat info {};
    // When the file cannot be examined, there is no date, and isUpToDate then answers true.
    if (stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    // Adds the whole seconds and the nanoseconds as a fraction: 100 s and 500000000 ns give 100.5.
    return static_cast<double>(info.st_mtim.tv_sec) +
           static_cast<double>(info.st_mtim.tv_nsec) / 1e9;
}

} // namespace

std::string bundleName(const Bundle& bundle) {
    if (const auto found = bundle.info.find("CFBundleName"); found != bundle.info.end()) {
        // A CFBundleName that is not text is passed over, as if it were absent.
        if (const auto* name = found->second.getIf<std::string>()) {
            return *name;
        }
    }
    if (bundle.executablePath) {
        // When the executable path has no stem, the result is empty, and the folder name is not
        // tried.
        return FilePath(*bundle.executablePath).stem().value_or("");
    }
    // For example, "/Applications/Foo.app" gives "Foo".
    return withoutAll(FilePath(bundle.path).name(), ".app");
}

platform::render::Image bundleIcon(const Bundle& bundle) {
    return ApplicationService::shared().icon(bundle.path);
}

bool bundleIsUIElement(const Bundle& bundle) {
    const auto found = bundle.info.find("LSUIElement");
    // A missing key, or a value that is not a Boolean, gives false.
    const auto* flag = found == bundle.info.end() ? nullptr : found->second.getIf<bool>();
    return flag != nullptr && *flag;
}

std::string memoKey(const RunningApplication& application) {
    const auto pid = std::to_string(application.processIdentifier);
    // For example, bundle "org.sample.Tool" with pid 412 gives "org.sample.Tool:412"; without a
    // bundle identifier it gives "412".
    return application.bundleIdentifier ? *application.bundleIdentifier + ":" + pid : pid;
}

bool isRegularApp(const RunningApplication& application) {
    // The cache stores the policy as an int, and a new launch gets a new pid and so a new key,
    // which asks the service again.
    const int policy = activationPolicyCache().fetch(memoKey(application), false, [&] {
        return static_cast<int>(
            ApplicationService::shared().activationPolicy(application.processIdentifier));
    });
    // Any policy other than regular counts as not an ordinary application.
    return policy == static_cast<int>(ActivationPolicy::regular);
}

std::optional<RunningApplication> runningApplicationWithMemoKey(const std::string& key) {
    // The workspace's list is walked anew on every call; it is not cached.
    for (const auto& application : platform::appkit::Workspace::shared().runningApplications()) {
        if (memoKey(application) == key) {
            return application;
        }
    }
    return std::nullopt;
}

std::optional<Bundle> applicationBundle(const RunningApplication& application) {
    // The bundle path is asked of the service on every call. Only the opened bundle is cached, so
    // launches of the same bundle share one entry.
    const auto path =
        ApplicationService::shared().details(application.processIdentifier).bundlePath;
    if (!path) {
        return std::nullopt;
    }
    return bundleCache().fetch(*path, false,
                               [&] { return ApplicationService::shared().openBundle(*path); });
}

std::optional<std::string> applicationName(const RunningApplication& application) {
    const auto bundle = applicationBundle(application);
    return bundle ? std::optional(bundleName(*bundle)) : std::nullopt;
}

std::optional<std::string> applicationDisplayName(const RunningApplication& application) {
    // An empty localised name counts as none.
    if (!application.localizedName.empty()) {
        return application.localizedName;
    }
    return applicationName(application);
}

bool isUpToDate(const RunningApplication& application, const std::string& filePath) {
    const auto modified = modificationDate(filePath);
    const auto launched =
        ApplicationService::shared().details(application.processIdentifier).launchDate;
    // An unknown launch date, an unreadable file, or a launch at or after the change all count as
    // up to date.
    if (!launched || !modified || *launched >= *modified) {
        return true;
    }
    const auto& acknowledged = acknowledgedModificationDates();
    const auto found = acknowledged.find(filePath);
    // The acknowledged date must match exactly. With a launch at 100 and a change at 150, an
    // acknowledgement of 140 does not cover the change; only 150 does.
    return found != acknowledged.end() && found->second == *modified;
}

std::map<std::string, double>& acknowledgedModificationDates() {
    // The map lives for the process, and callers write to it through the returned reference.
    static auto* dates = new std::map<std::string, double>;
    return *dates;
}

} // namespace kelvara
