/*
 * Holds the installed application service as a plain pointer: install stores its address, so the
 * service must outlive every later call, and shared stops the process until one is installed.
 */
#include "platform/apps/ApplicationService.hpp"

#include "platform/runtime/Precondition.hpp"

namespace platform::apps {
namespace {

ApplicationService* installed = nullptr;

} // namespace

ApplicationService& ApplicationService::shared() {
    precondition(installed != nullptr,
                 "The application service was used before a backend was installed");
    return *installed;
}

void ApplicationService::install(ApplicationService& service) {
    installed = &service;
}

} // namespace platform::apps
