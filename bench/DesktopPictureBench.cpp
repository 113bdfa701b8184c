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
constexpr int kManyDisplays = 16;
constexpr graphics::Size kWideDisplay{1920, 1080}; // the size a plugged display has

std::shared_ptr<appkit::Window> showWindow(graphics::Rect frame, ui::View content) {
    auto window = std::make_shared<appkit::Window>(graphics::Rect{{0, 0}, frame.size},
                                                   appkit::StyleMask::borderless);
    window->setContentViewController(std::make_shared<ui::HostingController>(std::move(content)));
    window->setFrameOrigin(frame.origin);
    window->orderFrontRegardless();
    return window;
}

// The displays side by side, each with its gamma dimmed to 60 % and, like the dimmer's gamma
// helper, a small clear window with a faint dot in its corner; a 400 x 300 window stands on
// the first. Plugging happens only when the count or size changes.
class Desktop {
public:
    static void show(int count, graphics::Size size) {
        static auto* desktop = new Desktop();
        desktop->replug(count, size);
    }

private:
    Desktop() { sim::SimulatedDesktop::install(); }

    void replug(int count, graphics::Size size) {
        if (static_cast<int>(displays_.size()) == count && size_ == size) {
            return;
        }
        auto& desktop = sim::SimulatedDesktop::shared();
        for (auto id : displays_) {
            desktop.unplugDisplay(id);
        }
        displays_.clear();
        helpers_.clear();
        size_ = size;
        std::vector<float> table(256);
        for (size_t i = 0; i < table.size(); ++i) {
            table[i] = 0.6f * static_cast<float>(i) / 255.0f;
        }
        for (int i = 0; i < count; ++i) {
            sim::DisplaySetup setup;
            setup.size = size;
            setup.serial = static_cast<uint32_t>(i + 1);
            const auto id = desktop.plugDisplay(setup);
            displays_.push_back(id);
            displays::DisplayServices::shared().setTransferTable(id, 256, table.data(),
                                                                 table.data(), table.data());
            helpers_.push_back(showWindow(graphics::Rect::make(i * size.width, 0, 8, 8),
                                          ui::Circle().fill(ui::Color::gray(0.5, 0.1))));
        }
        if (!window_) {
            window_ = showWindow(
                graphics::Rect::make(500, 300, 400, 300),
                ui::RoundedRectangle(12).fill(ui::Color::gray(0.9, 0.95)).frame(400, 300));
        }
        runtime::ExecutorDriver::shared().runUntilIdle();
    }

    std::vector<displays::DisplayID> displays_;
    graphics::Size size_{};
    std::shared_ptr<appkit::Window> window_;
    std::vector<std::shared_ptr<appkit::Window>> helpers_;
};

// A file in the temporary folder, named for this process, removed when done with.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& name)
        : path_((std::filesystem::temp_directory_path() /
                 ("noctavo-bench-" + std::to_string(static_cast<long>(getpid())) + "-" + name))
                    .string()) {}
    ~ScratchFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The usual PNG writer, cairo's, writing the same pixels: what a PNG encoder is set against
// (copying the bytes is no floor for compressing them).
bench::Floor cairoWritesPNG(const render::Image& picture, const std::string& path) {
    return bench::Floor([picture, path] {
        benchmark::DoNotOptimize(cairo_surface_write_to_png(picture.surface(), path.c_str()));
    });
}

// Wallpaper, window and gamma of one 1440 x 900 display at 2x: the picture in memory, against
// copying its bytes once.
void BM_DesktopPictureAt2x(benchmark::State& state) {
    Desktop::show(1, {1440, 900});
    bench::runAgainstFloor(state, bench::frameCopyFloor<bench::frameBytes(1440, 900, kScale)>(),
                           [] { benchmark::DoNotOptimize(sim::DesktopPicture::render(kScale)); });
}
BENCHMARK(BM_DesktopPictureAt2x)->Unit(benchmark::kMillisecond);

// Encoding that picture as a PNG file, against cairo's writer on the same pixels.
void BM_DesktopPicturePNGAt2x(benchmark::State& state) {
    Desktop::show(1, {1440, 900});
    const auto picture = sim::DesktopPicture::render(kScale);
    const ScratchFile ours("ours.png"), theirs("cairo.png");
    auto floor = cairoWritesPNG(picture, theirs.path());
    bench::runAgainstFloor(state, floor,
                           [&] { benchmark::DoNotOptimize(picture.writePNG(ours.path())); });
}
BENCHMARK(BM_DesktopPicturePNGAt2x)->Unit(benchmark::kMillisecond);

// Sixteen 1920 x 1080 displays at 1x, each with its gamma helper: the picture in memory,
// against copying its bytes once.
void BM_DesktopPictureOf16Displays(benchmark::State& state) {
    Desktop::show(kManyDisplays, kWideDisplay);
    bench::runAgainstFloor(state,
                           bench::frameCopyFloor<bench::frameBytes(
                               kManyDisplays * kWideDisplay.width, kWideDisplay.height, 1)>(),
                           [] { benchmark::DoNotOptimize(sim::DesktopPicture::render(1)); });
}
BENCHMARK(BM_DesktopPictureOf16Displays)->Unit(benchmark::kMillisecond);

// What the `picture` command does with those sixteen displays, drawing and writing the file,
// against cairo's writer on the same pixels (drawn beforehand).
void BM_DesktopPictureFileOf16Displays(benchmark::State& state) {
    Desktop::show(kManyDisplays, kWideDisplay);
    const ScratchFile ours("ours.png"), theirs("cairo.png");
    auto floor = cairoWritesPNG(sim::DesktopPicture::render(1), theirs.path());
    bench::runAgainstFloor(state, floor, [&] {
        benchmark::DoNotOptimize(sim::DesktopPicture::writePNG(ours.path(), 1));
    });
}
BENCHMARK(BM_DesktopPictureFileOf16Displays)->Unit(benchmark::kMillisecond);

} // namespace

NOCTAVO_BENCHMARK_MAIN()
