#include "Floor.hpp"
#include "platform/appkit/Window.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/DesktopPicture.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "platform/ui/HostingView.hpp"
#include "platform/ui/UI.hpp"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

constexpr double kScale = 2;

// One 1440 x 900 display at 2x with a window on it, its gamma dimmed to 60 %.
struct Desktop {
    std::shared_ptr<appkit::Window> window;

    Desktop() {
        sim::SimulatedDesktop::install();
        sim::DisplaySetup setup;
        setup.size = {1440, 900};
        setup.serial = 1;
        const auto id = sim::SimulatedDesktop::shared().plugDisplay(setup);
        runtime::ExecutorDriver::shared().runUntilIdle();
        std::vector<float> table(256);
        for (size_t i = 0; i < table.size(); ++i) {
            table[i] = 0.6f * static_cast<float>(i) / 255.0f;
        }
        displays::DisplayServices::shared().setTransferTable(id, 256, table.data(), table.data(),
                                                             table.data());
        window = std::make_shared<appkit::Window>(graphics::Rect::make(0, 0, 400, 300),
                                                  appkit::StyleMask::borderless);
        window->setContentViewController(std::make_shared<ui::HostingController>(
            ui::RoundedRectangle(12).fill(ui::Color::gray(0.9, 0.95)).frame(400, 300)));
        window->setFrameOrigin({500, 300});
        window->orderFrontRegardless();
        runtime::ExecutorDriver::shared().runUntilIdle();
    }

    static Desktop& shared() {
        static auto* desktop = new Desktop();
        return *desktop;
    }
};

// The floor: copying the picture's bytes once.
bench::Floor& copyPicture() {
    return bench::frameCopyFloor<bench::frameBytes(1440, 900, kScale)>();
}

// Wallpaper, window and gamma: the picture in memory.
void BM_DesktopPictureAt2x(benchmark::State& state) {
    Desktop::shared();
    bench::runAgainstFloor(state, copyPicture(),
                           [] { benchmark::DoNotOptimize(sim::DesktopPicture::render(kScale)); });
}
BENCHMARK(BM_DesktopPictureAt2x)->Unit(benchmark::kMillisecond);

// Encoding that picture as a PNG file.
void BM_DesktopPicturePNGAt2x(benchmark::State& state) {
    Desktop::shared();
    const auto picture = sim::DesktopPicture::render(kScale);
    const std::string path =
        (std::filesystem::temp_directory_path() /
         ("noctavo-bench-" + std::to_string(static_cast<long>(getpid())) + ".png"))
            .string();
    bench::runAgainstFloor(state, copyPicture(),
                           [&] { benchmark::DoNotOptimize(picture.writePNG(path)); });
    std::remove(path.c_str());
}
BENCHMARK(BM_DesktopPicturePNGAt2x)->Unit(benchmark::kMillisecond);

} // namespace

NOCTAVO_BENCHMARK_MAIN()
