#pragma once

#include "engine/CubicSpline.hpp"
#include "engine/Display.hpp"
#include "engine/DisplayOwner.hpp"
#include "engine/LastBrightness.hpp"
#include "engine/SettingsKeys.hpp"
#include "foundation/Atomic.hpp"
#include "foundation/Setting.hpp"
#include "hotkeys/tavrel/HotKey.hpp"
#include "hotkeys/tavrel/RepeatingTimer.hpp"
#include "platform/appkit/Workspace.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "platform/reactive/ObservableObject.hpp"
#include "platform/reactive/Published.hpp"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace noctavo {

using DisplayList = std::vector<DisplayPtr>;

// The single owner of the displays: the display list and its filtered lists, the master
// brightness with the per-display curves, the brightness keys, and the reactions to other
// display applications and to the settings. Created on first use; main thread only.
class DisplayManager : public platform::reactive::ObservableObject, public DisplayOwner {
public:
    static DisplayManager& shared();
    DisplayManager(const DisplayManager&) = delete;
    DisplayManager& operator=(const DisplayManager&) = delete;

    kelvara::Atomic<bool> apply{true};
    platform::reactive::Published<DisplayList> onlineWithoutDummies{{}, this};
    platform::reactive::Published<DisplayList> onlineWithoutVirtual{{}, this};
    platform::reactive::Published<DisplayList> onlineWithoutDummiesNonExcluded{{}, this};
    platform::reactive::CancellableSet observers;
    bool gammaAppRunningPreviously = false;
    std::map<std::string, CubicSpline> brightnessSplines;
    platform::reactive::Published<std::string> fnKeysMenuItemText{"", this};
    platform::reactive::Published<bool> fKeysAsFunctionKeys{false, this};
    kelvara::Setting<bool> brightnessKeysAllMonitors{SettingsKeys::brightnessKeysAllMonitors()};
    tavrel::HotKeyPtr brightnessDownHotkey;
    tavrel::HotKeyPtr brightnessUpHotkey;
    tavrel::HotKeyPtr brightnessShiftDownHotkey;
    tavrel::HotKeyPtr brightnessShiftUpHotkey;
    LastBrightness lastBrightness;
    kelvara::Setting<std::set<std::string>> displaysExcludedFromAll{
        SettingsKeys::displaysExcludedFromAll()};
    kelvara::Setting<SplineMappings> brightnessSplineMapping{
        SettingsKeys::brightnessSplineMapping()};

    // The master brightness; setting it moves every display that follows the master.
    const platform::reactive::Published<float>& brightness() const { return brightness_; }
    void setBrightness(float value);
    // One Display per online display, in the window server's order.
    const platform::reactive::Published<DisplayList>& online() const { return online_; }
    void setOnline(DisplayList displays);

    // The display list.
    void reconfigure();
    DisplayPtr cursorDisplay() const;
    void updateLumaAdaptation(std::optional<bool> enabled = std::nullopt);

    // Master brightness and curves.
    void recordSplineMapping(Display& display, float master, float value);
    // Every display's curve from the settings, or one display's.
    void rebuildBrightnessSplines();
    void rebuildBrightnessSpline(const std::string& uuid);
    void excludedDisplaysChanged();

    // What the displays ask of their owner.
    bool isExcludedFromAll(const std::string& uuid) const override;
    void rememberBrightness(const std::string& uuid, float value) override;
    void brightnessObserved(Display& display, float value) override;
    void displayExclusionChanged(Display& display) override;

    // Brightness keys.
    void setupHotkeys(std::optional<bool> fnState = std::nullopt);
    void handleBrightnessKey(float step);
    void handleShiftBrightnessKey(float step);
    void adjustBrightness(bool allMonitors, float step);
    void showBrightnessOSD(bool allMonitors);

    // Other display applications and the overlay setting.
    void handleRunningApplications(const std::vector<platform::appkit::RunningApplication>& apps);
    void overlaySettingChanged(bool useOnlyOverlay);

private:
    DisplayManager();
    void observeSettings();
    void observeRunningApplications();
    void onlineChanged(const DisplayList& previous);
    DisplayList followersOfTheMaster() const;
    void masterChanged();
    void moveToMaster(Display& display, float master);
    // Drops points of displays that are not attached until a point for the display fits.
    void makeRoomForPointOf(const std::string& uuid);
    void restoreLastBrightness(const DisplayPtr& display);
    void pressBrightnessKey(bool allMonitors, float step);
    void stepBrightness(Display& display, float step);
    void showBrightnessOSD(Display& display);
    void functionKeysChanged(bool fnState);
    void brightnessKeysEnabledChanged(bool enabled);
    void pollFunctionKeyPreference();
    // The change counts of the two settings the curves are built from, and whether the curves
    // were last built from the settings as they are.
    std::pair<uint64_t, uint64_t> settingsChanges() const;
    bool curvesFollowTheSettings() const;
    // The settings panel's label of the brightness-keys switch.
    static std::string functionKeysLabel(bool fnState);
    std::vector<tavrel::HotKeyPtr> hotkeys() const;

    platform::reactive::Published<float> brightness_{1.0f, this};
    platform::reactive::Published<DisplayList> online_{{}, this};
    std::shared_ptr<tavrel::RepeatingTimer> fnStatePoll_;
    std::optional<std::pair<uint64_t, uint64_t>> curvesBuiltAt_;
};

} // namespace noctavo
