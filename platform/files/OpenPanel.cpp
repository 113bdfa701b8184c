/*
 * Keeps the installed open-panel backend in a file-local pointer; install replaces any earlier
 * one, and shared stops the process through precondition while none is installed.
 */
#include "platform/files/OpenPanel.hpp"

#include "platform/runtime/Precondition.hpp"

namespace platform::files {
namespace {

OpenPanelService* installed = nullptr;

} // namespace

OpenPanelService& OpenPanelService::shared() {
    precondition(installed != nullptr, "The open panel was used before a backend was installed");
    return *installed;
}

void OpenPanelService::install(OpenPanelService& service) {
    installed = &service;
}

} // namespace platform::files
