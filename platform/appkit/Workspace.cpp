/*
 * Keeps the workspace's running applications and front application in current-value subjects. The
 * constructor seeds the list with this process. launched, terminated and setFrontmost each read
 * the current value, change a copy and send it whole, so every subscriber receives each new list.
 */
#include "platform/appkit/Workspace.hpp"

#include "platform/runtime/Bundle.hpp"

#include <algorithm>
#include <unistd.h>

namespace platform::appkit {

Workspace& Workspace::shared() {
    // Allocated with new and never deleted, so the workspace survives static destruction at exit.
    static auto* workspace = new Workspace;
    return *workspace;
}

Workspace::Workspace() {
    running_.send({currentApplication()});
}

RunningApplication Workspace::currentApplication() const {
    return {static_cast<int32_t>(getpid()), runtime::mainBundleIdentifier(), "Noctavo"};
}

void Workspace::launched(RunningApplication application) {
    auto list = running_.value();
    list.push_back(std::move(application));
    running_.send(list);
}

void Workspace::terminated(int32_t processIdentifier) {
    auto list = running_.value();
    // Removes every entry with that process identifier, and none when it is absent.
    std::erase_if(list, [&](const auto& a) { return a.processIdentifier == processIdentifier; });
    running_.send(list);
    // The front application is cleared only when it is the process that ended; otherwise it stays
    // unchanged.
    if (auto front = front_.value(); front && front->processIdentifier == processIdentifier) {
        front_.send(std::nullopt);
    }
}

void Workspace::setFrontmost(std::optional<RunningApplication> application) {
    front_.send(std::move(application));
}

} // namespace platform::appkit
