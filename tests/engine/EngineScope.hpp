#pragma once

#include "engine/DisplayManager.hpp"
#include "engine/WindowControllerStore.hpp"
#include "foundation/OSDWindow.hpp"
#include "platform/appkit/Application.hpp"
#include "platform/displays/DisplayServices.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "tests/support/DesktopScope.hpp"
#include "tests/support/SettingsScope.hpp"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>

namespace noctavo::testing {

// What a test on the shared display manager gives back at its end. The manager lives as long
// as the process, as in the program, so the test lets go of what it made: the displays it
// plugged are unplugged and the manager lists none of them, the windows the manager keeps for
// them go, the manager's own state returns to how it was made, the settings and the desktop
// to how the test found them, and the work all this leaves runs out on the clock.
//
// It does not touch the manager before letGo(), so a test may make the manager itself.
class EngineScope {
public:
    EngineScope() {
        token_ = platform::displays::DisplayServices::shared().registerReconfigurationCallback(
            [plugged = plugged_](DisplayID id, uint32_t flags) {
                if (flags & platform::displays::ReconfigurationFlags::added) {
                    std::lock_guard lock(plugged->mutex);
                    plugged->ids.insert(id);
                }
            });
        for (const auto& window : platform::appkit::Application::shared().windows()) {
            lastWindowBefore_ = std::max(lastWindowBefore_, window->windowNumber());
        }
    }
    ~EngineScope() {
        platform::displays::DisplayServices::shared().removeReconfigurationCallback(token_);
    }
    EngineScope(const EngineScope&) = delete;
    EngineScope& operator=(const EngineScope&) = delete;

    void letGo() {
        auto& driver = platform::runtime::ExecutorDriver::shared();
        desktop_.restore();
        auto& manager = DisplayManager::shared();
        manager.reconfigure();
        // The gamma helper windows stay for a display that comes back; these do not come back.
        std::lock_guard lock(plugged_->mutex);
        for (const auto id : plugged_->ids) {
            closeWindowController(id, WindowKind::gamma);
        }
        // An OSD window and its controller hold each other, so the manager's closing does not
        // free it.
        for (const auto& window : platform::appkit::Application::shared().windows()) {
            if (window->windowNumber() > lastWindowBefore_) {
                if (const auto osd = std::dynamic_pointer_cast<kelvara::OSDWindow>(window)) {
                    osd->setWc(nullptr);
                }
            }
        }
        manager.setBrightness(1.0f);
        manager.lastBrightness = LastBrightness{};
        settings_.restore();
        manager.rebuildBrightnessSplines(); // from the settings as they are again
        driver.advance(std::chrono::seconds(10));
    }

private:
    struct Plugged {
        std::mutex mutex;
        std::set<DisplayID> ids;
    };
    const testsupport::SettingsScope settings_;
    const testsupport::DesktopState desktop_ = testsupport::DesktopState::now();
    std::shared_ptr<Plugged> plugged_ = std::make_shared<Plugged>();
    platform::displays::DisplayServices::CallbackToken token_{};
    int lastWindowBefore_ = 0;
};

} // namespace noctavo::testing
