#pragma once

#include "platform/appkit/Workspace.hpp"
#include "platform/apps/ApplicationService.hpp"

#include <map>
#include <optional>
#include <string>

namespace kelvara {

using platform::appkit::RunningApplication;
using platform::apps::Bundle;

// A bundle's name: "CFBundleName" when it is a text, else its executable's name without
// extension, else its folder's name without ".app".
std::string bundleName(const Bundle& bundle);
// The workspace's icon for the bundle's path: the bundle's own picture, else the platform's
// generic application image.
platform::render::Image bundleIcon(const Bundle& bundle);
// "LSUIElement" when it is a Boolean, else false.
bool bundleIsUIElement(const Bundle& bundle);

// "<bundle identifier>:<pid>", or the pid alone: a relaunch is a new key.
std::string memoKey(const RunningApplication& application);
// Whether it is an ordinary application (Dock icon and menus); asked once per launch.
bool isRegularApp(const RunningApplication& application);
// The first running application with the key.
std::optional<RunningApplication> runningApplicationWithMemoKey(const std::string& key);
// Its bundle, opened once per bundle path; nothing without a bundle.
std::optional<Bundle> applicationBundle(const RunningApplication& application);
std::optional<std::string> applicationName(const RunningApplication& application);
// The localised name when it has one, else the bundle's name.
std::optional<std::string> applicationDisplayName(const RunningApplication& application);
// False only when the file changed after the application launched and that change was not
// acknowledged in `acknowledgedModificationDates()`.
bool isUpToDate(const RunningApplication& application, const std::string& filePath);

// File path to the modification date (seconds since 1970) the user acknowledged.
std::map<std::string, double>& acknowledgedModificationDates();

} // namespace kelvara
