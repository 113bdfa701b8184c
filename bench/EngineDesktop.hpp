#pragma once

// The simulated desktop of the engine's benchmarks: displays plugged and unplugged, the display
// list built, and the floor a press is set against.

#include "Floor.hpp"
#include "app-frame/SettingsKeys.hpp"
#include "app/NoctavoApp.hpp"
#include "engine/DisplayManager.hpp"
#include "engine/GammaViewController.hpp"
#include "platform/appkit/Screen.hpp"
#include "platform/appkit/Storyboard.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/sim/SimulatedDesktop.hpp"

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// Copying and scaling one gamma table, 3 × 256 floats: the floor a press is set against.
class ScaleOneTable {
public:
    void operator()() {
        benchmark::DoNotOptimize(factor_);
        for (size_t i = 0; i < from_.size(); ++i) {
            to_[i] = from_[i] * factor_;
        }
        benchmark::DoNotOptimize(to_.data());
        benchmark::ClobberMemory();
    }

private:
    std::vector<float> from_ = std::vector<float>(3 * 256, 0.5f);
    std::vector<float> to_ = std::vector<float>(3 * 256);
    float factor_ = 0.6f;
};

inline Floor& scaleOneTable() {
    static Floor floor(ScaleOneTable{});
    return floor;
}

// The settings live in a fresh folder on disk, the main thread runs on the virtual clock (so
// no debounce fires inside a measurement), the simulated desktop is installed and the
// engine's windows are defined.
inline void prepareProcess() {
    static const bool prepared = [] {
        std::string pattern = std::filesystem::temp_directory_path() / "noctavo-bench-XXXXXX";
        if (const char* made = mkdtemp(pattern.data())) {
            setenv("NOCTAVO_CONFIG_DIR", made, 1);
        }
        platform::runtime::ExecutorDriver::shared().useVirtualClock();
        platform::sim::SimulatedDesktop::install();
        auto storyboard = std::make_shared<platform::appkit::Storyboard>();
        noctavo::registerEngineWindows(*storyboard);
        platform::appkit::Storyboard::setMainStoryboard(storyboard);
        return true;
    }();
    (void)prepared;
}

// The displays this benchmark plugged, so that the next one starts from none.
inline std::vector<platform::displays::DisplayID>& plugged() {
    static std::vector<platform::displays::DisplayID> ids;
    return ids;
}

inline void plugOne() {
    platform::sim::DisplaySetup setup;
    setup.name = "LG " + std::to_string(plugged().size() + 1);
    plugged().push_back(platform::sim::SimulatedDesktop::shared().plugDisplay(setup));
}

// `count` displays attached, the display list built, the pointer on the last display (the
// last one the lookup of the display under the pointer reaches).
inline void attachDisplays(int count) {
    prepareProcess();
    auto& desktop = platform::sim::SimulatedDesktop::shared();
    for (auto id : plugged()) {
        desktop.unplugDisplay(id);
    }
    plugged().clear();
    for (int i = 0; i < count; ++i) {
        plugOne();
    }
    auto& executor = platform::runtime::ExecutorDriver::shared();
    executor.runUntilIdle();
    noctavo::DisplayManager::shared().reconfigure();
    executor.runUntilIdle();
    const auto screens = platform::appkit::Screen::screens();
    if (!screens.empty()) {
        const auto frame = screens.back()->frame();
        desktop.movePointer({frame.midX(), frame.midY()});
    }
}

// Runs the main thread's jobs until the reconfiguration callbacks of every plug and unplug so
// far have been delivered (they run on the display services' own thread), and then the jobs
// they queued: what the program's main thread does while displays come and go.
inline void takeInReconfigurations() {
    auto& executor = platform::runtime::ExecutorDriver::shared();
    auto delivered = std::make_shared<std::atomic<bool>>(false);
    platform::sim::SimulatedDesktop::shared().displayServices().afterAnnouncements(
        std::chrono::milliseconds(0), [delivered] { delivered->store(true); });
    executor.runUntil([&] { return delivered->load(); }, std::chrono::seconds(60));
    executor.runUntilIdle();
}

// The application launched once per process, as the program launches it (a later launch, so
// the panel stays closed): from then on a plug or unplug runs what it runs in the program,
// the screen-parameter observer and the registered reconfiguration callback with the rebuilds
// they ask for.
inline void launchApplication() {
    static const bool launched = [] {
        prepareProcess();
        platform::defaults::Defaults::set(kelvara::SettingsKeys::launchCount(), int64_t{4});
        static auto* app = new noctavo::NoctavoApp();
        app->launch();
        takeInReconfigurations();
        return true;
    }();
    (void)launched;
}

} // namespace bench
