/*
 * Keeps the process-wide main storyboard in a slot that is never destroyed, and maps identifiers
 * to factory functions that make controllers.
 */
#include "platform/appkit/Storyboard.hpp"

namespace platform::appkit {

namespace {

std::shared_ptr<Storyboard>& mainSlot() {
    static auto* slot = new std::shared_ptr<Storyboard>;
    return *slot;
}

} // namespace

std::shared_ptr<Storyboard> Storyboard::mainStoryboard() {
    return mainSlot();
}

void Storyboard::setMainStoryboard(std::shared_ptr<Storyboard> storyboard) {
    mainSlot() = std::move(storyboard);
}

void Storyboard::registerController(std::string identifier, Factory factory) {
    // Registering the same identifier again replaces its earlier factory.
    factories_[std::move(identifier)] = std::move(factory);
}

std::shared_ptr<Controller> Storyboard::instantiateController(const std::string& identifier) const {
    auto it = factories_.find(identifier);
    // The factory runs on every call; its result is not cached.
    return it == factories_.end() ? nullptr : it->second();
}

} // namespace platform::appkit
