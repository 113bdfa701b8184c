/*
 * Owns the list of online displays and the lists derived from it, and drives each display's level
 * from one master brightness through a per-display curve. Those curves come from stored points,
 * one per display. A point records the master level against the level the user chose, and the
 * stored points are kept to a bounded number of displays. The manager also reacts to settings
 * changes, to applications that take over gamma, and to the stored function-key preference, which
 * it polls every second. When the display list changes, the derived lists are rebuilt, the shade
 * and OSD windows of the previous displays are closed, and luminance adaptation is updated.
 */
#include "engine/DisplayManager.hpp"

#include "engine/ConflictingGammaApps.hpp"
#include "engine/DisplayLumas.hpp"
#include "engine/DisplayQueries.hpp"
#include "engine/WindowControllerStore.hpp"
#include "foundation/DefaultsChangePublisher.hpp"
#include "foundation/Dispatch.hpp"
#include "foundation/Logger.hpp"
#include "foundation/ScreenList.hpp"
#include "hotkeys/tavrel/HotKeyCenter.hpp"
#include "platform/appkit/Screen.hpp"
#include "platform/displays/DisplayServices.hpp"

#include <algorithm>
#include <cmath>

namespace noctavo {

using namespace std::chrono_literals;
namespace Defaults = platform::defaults::Defaults;

namespace {

DisplayList without(const DisplayList& list, const std::function<bool(const Display&)>& drop) {
    DisplayList kept;
    std::copy_if(list.begin(), list.end(), std::back_inserter(kept),
                 [&](const DisplayPtr& d) { return !drop(*d); });
    return kept;
}

} // namespace

DisplayManager& DisplayManager::shared() {
    // Created on first use and never deleted.
    static auto* manager = new DisplayManager();
    return *manager;
}

// Construction

DisplayManager::DisplayManager() {
    // Seeded with the current state so that the first running-applications update only acts on a
    // real change.
    gammaAppRunningPreviously = isGammaAppRunning();
    const bool fnState = Defaults::get(SettingsKeys::fnState());
    fnKeysMenuItemText = functionKeysLabel(fnState);
    fKeysAsFunctionKeys = fnState;
    setupHotkeys();
    observers.insert(fKeysAsFunctionKeys.publisher().sink(
        [this](const bool& value) { functionKeysChanged(value); }));
    observeSettings();
    // The timer fires every second, and each poll runs on the main actor.
    fnStatePoll_ = tavrel::RepeatingTimer::scheduled(1s, [this](tavrel::RepeatingTimer&) {
        kelvara::mainActor([this] { pollFunctionKeyPreference(); });
    });
    observeRunningApplications();
    rebuildBrightnessSplines();
}

void DisplayManager::observeSettings() {
    observers.insert(
        kelvara::defaultsChangePublisher(SettingsKeys::adaptLuminance())
            .receiveOnMain()
            .sink([this](const auto& change) { updateLumaAdaptation(change.newValue); }));
    observers.insert(
        kelvara::defaultsChangePublisher(SettingsKeys::useOnlyOverlay())
            .receiveOnMain()
            .sink([this](const auto& change) { overlaySettingChanged(change.newValue); }));
    observers.insert(
        kelvara::defaultsChangePublisher(SettingsKeys::brightnessKeysEnabled())
            .receiveOnMain()
            .sink([this](const auto& change) { brightnessKeysEnabledChanged(change.newValue); }));
}

void DisplayManager::observeRunningApplications() {
    observers.insert(
        platform::appkit::Workspace::shared().runningApplicationsPublisher().debounce(1s).sink(
            [this](const auto& apps) { handleRunningApplications(apps); }));
}

// The display list

void DisplayManager::setOnline(DisplayList displays) {
    // A copy is kept so that `onlineChanged` can close the windows of the displays that were
    // online before.
    DisplayList previous = online_.get();
    online_.set(std::move(displays));
    onlineChanged(previous);
}

void DisplayManager::reconfigure() {
    kelvara::ScreenList::shared().refresh(); // the screens may have changed with the displays
    DisplayList displays;
    for (DisplayID id : onlineDisplayIDs()) {
        auto display = Display::make(*this, id);
        // Each new Display gets its level restored on the main actor, and its curve point is not
        // recorded.
        kelvara::mainActor([this, display] { restoreLastBrightness(display); });
        displays.push_back(std::move(display));
    }
    setOnline(std::move(displays));
    updateLumaAdaptation(Defaults::get(SettingsKeys::adaptLuminance()));
}

// Giving a display its level back is not the user's change: it records no curve point.
void DisplayManager::restoreLastBrightness(const DisplayPtr& display) {
    if (auto last = lastBrightness.find(display->uuid())) {
        display->setBrightness(*last, BrightnessSource::system);
    } else {
        // A display seen for the first time has full level, 1.0, recorded as its last level.
        lastBrightness.record(display->uuid(), 1.0f);
    }
}

void DisplayManager::onlineChanged(const DisplayList& previous) {
    const DisplayList& all = online_.get();
    // Order matters: `onlineWithoutVirtual` filters `onlineWithoutDummies`, and
    // `followersOfTheMaster` reads it too, so this line must come first.
    onlineWithoutDummies = without(all, [](const Display& d) { return d.isUnmirroredDummy(); });
    onlineWithoutVirtual = without(onlineWithoutDummies.get(),
                                   [](const Display& d) { return !d.supportsGammaByDefault(); });
    onlineWithoutDummiesNonExcluded = followersOfTheMaster();
    // Every previous display loses its shade and OSD windows, including those that are still
    // online.
    for (const auto& display : previous) {
        closeWindowController(display->id(), WindowKind::shade);
        closeWindowController(display->id(), WindowKind::osd);
    }
    // Uses the stored setting and `onlineWithoutVirtual`, which was just rebuilt above.
    updateLumaAdaptation();
}

// A single display always follows the master, even when it is excluded.
DisplayList DisplayManager::followersOfTheMaster() const {
    // With zero or one non-dummy display, that list is returned as it is. From two displays on,
    // excluded displays are left out.
    if (onlineWithoutDummies.get().size() < 2) {
        return onlineWithoutDummies.get();
    }
    return without(online_.get(),
                   [](const Display& d) { return d.isUnmirroredDummy() || d.excluded().get(); });
}

DisplayPtr DisplayManager::cursorDisplay() const {
    for (const auto& display : online_.get()) {
        auto screen = screenForDisplayID(display->id());
        // The first online display whose screen has the mouse, or null when no screen has it.
        if (screen && hasMouse(*screen)) {
            return display;
        }
    }
    return nullptr;
}

void DisplayManager::updateLumaAdaptation(std::optional<bool> enabled) {
    DisplayLumas::update(enabled.value_or(Defaults::get(SettingsKeys::adaptLuminance())),
                         onlineWithoutVirtual.get());
}

// Master brightness and curves

void DisplayManager::setBrightness(float value) {
    brightness_.set(value);
    masterChanged();
}

void DisplayManager::masterChanged() {
    if (!apply) {
        return;
    }
    const auto& single = onlineWithoutDummies.get();
    // With exactly one non-dummy display, it follows the master even when it is excluded, which
    // matches `followersOfTheMaster`.
    const DisplayList displays =
        single.size() == 1 ? single : onlineWithoutDummiesNonExcluded.get();
    for (const auto& display : displays) {
        moveToMaster(*display, brightness_.get());
    }
}

void DisplayManager::moveToMaster(Display& display, float master) {
    float level = std::clamp(master, 0.0f, 1.0f);
    auto curve = brightnessSplines.find(display.uuid());
    if (curve != brightnessSplines.end()) {
        // The curve is evaluated at the unclamped master level.
        const double y = curve->second(master);
        if (std::isfinite(y)) { // a curve that is not finite counts as no curve
            // Example: a curve through (0.5, 0.3) maps master 0.5 to 0.3. A result of 1.2 becomes
            // 1, and -0.1 becomes 0. A NaN keeps the clamped master.
            level = y > 1 ? 1.0f : y <= 0 ? 0.0f : static_cast<float>(y);
        }
    }
    display.setBrightness(level, BrightnessSource::system);
}

// A press records one display's point among the points of every display ever set apart, so
// only that entry is written and only that display's curve is built again, unless the curves
// no longer follow the settings (another writer changed them), when all are.
void DisplayManager::recordSplineMapping(Display& display, float master, float value) {
    // Read before the entry is written, because that write can itself move the change count. Read
    // afterwards, it would always report the curves as out of date.
    const bool curvesCurrent = curvesFollowTheSettings();
    std::optional<SplineMapping> point;
    // A press that lands on the master level removes the display's point instead of storing one.
    // Room is made only when a point is added.
    if (master != value) {
        point = SplineMapping{master, value};
        makeRoomForPointOf(display.uuid());
    }
    brightnessSplineMapping.setEntry(display.uuid(), point);
    if (curvesCurrent) {
        rebuildBrightnessSpline(display.uuid());
    } else {
        rebuildBrightnessSplines();
    }
}

void DisplayManager::makeRoomForPointOf(const std::string& uuid) {
    const auto& points = brightnessSplineMapping.wrappedValue();
    // `others` counts the points of every display except this one.
    const size_t others = points.size() - points.contains(uuid);
    if (others < maxStoredSplineMappings) {
        return;
    }
    // Points of this display and of every online display are never dropped.
    std::set<std::string> attached{uuid};
    for (const auto& display : online_.get()) {
        attached.insert(display->uuid());
    }
    std::vector<std::string> dropped;
    for (auto point = points.begin();
         point != points.end() && others - dropped.size() >= maxStoredSplineMappings; ++point) {
        if (!attached.contains(point->first)) {
            dropped.push_back(point->first);
        }
    }
    if (dropped.empty()) {
        // Nothing can be dropped, so the point is written anyway and the count stays above the
        // limit.
        return; // every point is an attached display's
    }
    if (dropped.size() == 1) {
        brightnessSplineMapping.setEntry(dropped.front(), std::nullopt);
    } else {
        brightnessSplineMapping.modify([&](SplineMappings& all) {
            for (const auto& other : dropped) {
                all.erase(other);
            }
        });
    }
    for (const auto& other : dropped) {
        // The cached curves of the dropped displays go too, so they no longer shape any level.
        brightnessSplines.erase(other);
    }
    kelvara::log.info("Curve points dropped, of displays not attached: " +
                      std::to_string(dropped.size()) + "; the settings keep those of at most " +
                      std::to_string(maxStoredSplineMappings) + " displays");
}

namespace {

CubicSpline curveThrough(const SplineMapping& mapping) {
    // Each curve passes through (0, 0), the display's point, and (1, 1).
    return CubicSpline({{0, 0}, {mapping.average, mapping.target}, {1, 1}}, 0, 0);
}

} // namespace

void DisplayManager::rebuildBrightnessSplines() {
    std::map<std::string, CubicSpline> splines;
    const auto& excluded = displaysExcludedFromAll.wrappedValue();
    for (const auto& [uuid, mapping] : brightnessSplineMapping.wrappedValue()) {
        // An excluded display gets no curve, so `moveToMaster` uses the clamped master level for
        // it.
        if (!excluded.contains(uuid)) {
            splines.emplace(uuid, curveThrough(mapping));
        }
    }
    brightnessSplines = std::move(splines);
    // Records the change counts that the curves were built from, which `curvesFollowTheSettings`
    // compares against later.
    curvesBuiltAt_ = settingsChanges();
}

void DisplayManager::rebuildBrightnessSpline(const std::string& uuid) {
    const auto& mappings = brightnessSplineMapping.wrappedValue();
    auto mapping = mappings.find(uuid);
    // With no point left, or with the display excluded, any cached curve is removed.
    if (mapping == mappings.end() || displaysExcludedFromAll.wrappedValue().contains(uuid)) {
        brightnessSplines.erase(uuid);
    } else {
        brightnessSplines.insert_or_assign(uuid, curveThrough(mapping->second));
    }
    curvesBuiltAt_ = settingsChanges();
}

std::pair<uint64_t, uint64_t> DisplayManager::settingsChanges() const {
    return {brightnessSplineMapping.changeCount(), displaysExcludedFromAll.changeCount()};
}

bool DisplayManager::curvesFollowTheSettings() const {
    return curvesBuiltAt_ == settingsChanges();
}

bool DisplayManager::isExcludedFromAll(const std::string& uuid) const {
    return displaysExcludedFromAll.wrappedValue().contains(uuid);
}

void DisplayManager::rememberBrightness(const std::string& uuid, float value) {
    lastBrightness.record(uuid, value);
}

void DisplayManager::brightnessObserved(Display& display, float value) {
    // Changes on excluded or uninitialized displays are ignored.
    if (display.excluded().get() || !display.initialized()) {
        return;
    }
    // The first change a display sees only marks it as adjusted individually. From then on, each
    // change records a point against the current master level.
    if (display.brightnessAdjustedIndividually()) {
        recordSplineMapping(display, brightness_.get(), value);
    } else {
        display.brightnessAdjustedIndividually() = true;
    }
}

void DisplayManager::displayExclusionChanged(Display& display) {
    // The set is copied, edited, and written back as a whole.
    auto excluded = displaysExcludedFromAll.wrappedValue();
    if (display.excluded().get()) {
        excluded.insert(display.uuid());
    } else {
        excluded.erase(display.uuid());
    }
    displaysExcludedFromAll.setWrappedValue(std::move(excluded));
    excludedDisplaysChanged();
}

void DisplayManager::excludedDisplaysChanged() {
    onlineWithoutDummiesNonExcluded = followersOfTheMaster();
    rebuildBrightnessSplines();
    // Applies the master level again, now to the new set of followers and their rebuilt curves.
    setBrightness(std::clamp(brightness_.get(), 0.0f, 1.0f));
}

// Other display applications

void DisplayManager::handleRunningApplications(
    const std::vector<platform::appkit::RunningApplication>& apps) {
    if (runningGammaApps(apps).empty()) {
        // With only the overlay in use, or with no gamma app seen before, there is nothing to
        // restore.
        if (Defaults::get(SettingsKeys::useOnlyOverlay()) || !gammaAppRunningPreviously) {
            return;
        }
        kelvara::log.info("Flux quit, re-enabling Gamma");
        gammaAppRunningPreviously = false;
        // ColorSync settings are restored before each display recaptures its gamma table and
        // leaves the overlay.
        platform::displays::DisplayServices::shared().restoreColorSyncSettings();
        for (const auto& display : onlineWithoutDummies.get()) {
            display->recaptureGammaTable();
            display->switchDimming(false);
        }
        return;
    }
    // The gamma app was already seen, so the displays were switched over before.
    if (gammaAppRunningPreviously) {
        return;
    }
    kelvara::log.error("Flux detected, disabling Gamma");
    gammaAppRunningPreviously = true;
    for (const auto& display : onlineWithoutDummies.get()) {
        display->switchDimming(true);
    }
}

void DisplayManager::overlaySettingChanged(bool value) {
    for (const auto& display : onlineWithoutDummies.get()) {
        // Built-in displays keep their dimming as it is.
        if (display->isBuiltin()) {
            continue;
        }
        kelvara::log.debug(display->description() +
                           " Overlay: " + (display->useOverlay() ? "true" : "false") + " -> " +
                           (value ? "true" : "false"));
        display->switchDimming(value);
    }
}

} // namespace noctavo
