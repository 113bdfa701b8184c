/*
 * Keeps the simulated window server's view of windows and displays. Windows live in a
 * mutex-guarded map keyed by number, and each present replaces the stored state whole. windowList
 * sorts a copy into front-to-back order, and windowForMouse walks that order to hit-test. Screen
 * layouts are rebuilt from the display list on each call, without taking the lock.
 */
#include "platform/sim/SimulatedWindowServer.hpp"

#include <algorithm>

namespace platform::sim {

std::vector<appkit::ScreenLayout> SimulatedWindowServer::screenLayouts() {
    std::vector<appkit::ScreenLayout> layouts;
    const auto all = displays_.displays();
    for (const auto& spec : all) {
        // A display counts as a mirror only when the display it names is in the list; a mirror of
        // an unknown display is still laid out.
        const bool mirrorsAnother = std::any_of(all.begin(), all.end(), [&](const auto& other) {
            return spec.mirrorsDisplay != 0 && other.id == spec.mirrorsDisplay;
        });
        if (!spec.active || mirrorsAnother) {
            continue;
        }
        // Dereferences id and position, so every active, non-mirroring display must have both set.
        layouts.push_back({*spec.id, Rect{*spec.position, spec.size}, spec.menuBarHeight,
                           spec.dockHeight, spec.name, spec.describesScreenNumber});
    }
    return layouts;
}

appkit::Appearance SimulatedWindowServer::systemAppearance() {
    std::lock_guard lock(mutex_);
    return appearance_;
}

void SimulatedWindowServer::setSystemAppearance(appkit::Appearance appearance) {
    std::lock_guard lock(mutex_);
    appearance_ = std::move(appearance);
}

void SimulatedWindowServer::present(const appkit::WindowState& state) {
    std::lock_guard lock(mutex_);
    windows_[state.number] = state;
}

void SimulatedWindowServer::withdraw(int windowNumber) {
    std::lock_guard lock(mutex_);
    windows_.erase(windowNumber);
}

std::vector<int> SimulatedWindowServer::windowList() {
    std::vector<appkit::WindowState> states;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [number, state] : windows_) {
            states.push_back(state);
        }
    }
    std::sort(states.begin(), states.end(), [](const auto& a, const auto& b) {
        // Higher level first, then the larger order stamp first: level 3 with stamp 1 comes before
        // level 0 with stamp 9, which comes before level 0 with stamp 5.
        return a.level != b.level ? a.level > b.level : a.orderStamp > b.orderStamp;
    });
    std::vector<int> numbers;
    for (const auto& state : states) {
        numbers.push_back(state.number);
    }
    return numbers;
}

std::optional<appkit::WindowState> SimulatedWindowServer::window(int windowNumber) const {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(windowNumber);
    return it == windows_.end() ? std::nullopt : std::optional(it->second);
}

std::optional<int> SimulatedWindowServer::windowForMouse(Point point) {
    for (int number : windowList()) {
        // Each window is looked up again, so one withdrawn after the list was taken is skipped.
        auto state = window(number);
        // The first window front to back that accepts mouse events and contains the point wins.
        if (state && !state->ignoresMouseEvents && mouseInRect(point, state->frame, false)) {
            return number;
        }
    }
    return std::nullopt;
}

void SimulatedWindowServer::removeAll() {
    std::lock_guard lock(mutex_);
    windows_.clear();
}

} // namespace platform::sim
