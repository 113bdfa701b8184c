/*
 * Keeps one process-wide pointer to the installed store, which install replaces.
 */
#include "platform/cloud/UbiquitousKeyValueStore.hpp"

#include "platform/runtime/Precondition.hpp"

namespace platform::cloud {
namespace {

UbiquitousKeyValueStore* installed = nullptr;

} // namespace

UbiquitousKeyValueStore& UbiquitousKeyValueStore::shared() {
    precondition(installed != nullptr, "The cloud store was used before a backend was installed");
    return *installed;
}

void UbiquitousKeyValueStore::install(UbiquitousKeyValueStore& store) {
    // Only the address is kept, so the store must outlive every later use of shared().
    installed = &store;
}

} // namespace platform::cloud
