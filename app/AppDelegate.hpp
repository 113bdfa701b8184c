#pragma once

#include "app-frame/KelvaraAppDelegate.hpp"
#include "engine/Display.hpp"
#include "foundation/PanelWindow.hpp"
#include "platform/displays/DisplayServices.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "platform/ui/View.hpp"

#include <optional>
#include <vector>

namespace noctavo {

// The product's application delegate. Before the library launch it turns on key-hold
// repetition, sets the panel's accent colour and content, builds the first display list and
// installs the three watchers that rebuild it when the screens change (screen parameters,
// screen wake, display reconfiguration; a burst of reconfiguration calls rebuilds it once).
// After it, every panel window the status-bar controller makes is not movable by its
// background. Main thread only.
class AppDelegate final : public kelvara::KelvaraAppDelegate {
public:
    AppDelegate() = default;
    ~AppDelegate() override;

    platform::reactive::AnyCancellable screenParametersObserver;
    platform::reactive::AnyCancellable screenWakeObserver;

    void applicationDidFinishLaunching() override;

    static platform::ui::View makeContentView();
    void screenParametersChanged();
    void screensDidWake();
    void displayReconfigured();
    static void onPopoverWindowCreation(const std::shared_ptr<kelvara::PanelWindow>& window);

private:
    std::optional<platform::displays::DisplayServices::CallbackToken> reconfigurationCallback_;
};

// The 32-bit ID of each display, in list order.
std::vector<DisplayID> displayIDs(const std::vector<DisplayPtr>& displays);

} // namespace noctavo
