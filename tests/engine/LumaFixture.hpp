#pragma once

#include "EngineFixture.hpp"
#include "engine/DisplayLumas.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/render/Canvas.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/DesktopPicture.hpp"
#include "platform/sim/OtherWindows.hpp"
#include "platform/sim/SimulatedCaptureStream.hpp"
#include "platform/sim/SimulatedScreenCapture.hpp"

#include <cairo.h>
#include <cstdint>
#include <string>
#include <vector>

namespace noctavo::testing {

// One display without a menu bar whose wallpaper is a plain grey of a chosen luma, other
// applications' windows that cover it, and the adaptation switch.
class LumaTest : public EngineTest {
protected:
    platform::sim::SimulatedScreenCapture& capture =
        platform::sim::SimulatedScreenCapture::shared();

    // The grey whose BT.709 luma is `luma`.
    static platform::graphics::RGBA grey(int luma) {
        return {luma / 255.0, luma / 255.0, luma / 255.0, 1};
    }

    DisplayID plugPlain(int wallpaperLuma = 100, platform::Size size = {1512, 982}) {
        platform::sim::DisplaySetup spec;
        spec.name = "Studio";
        spec.serial = ++serial_;
        spec.size = size;
        spec.menuBarHeight = 0;
        const auto id = desktop.plugDisplay(spec);
        const platform::Size s = size;
        platform::render::Image wallpaper(static_cast<int>(s.width), static_cast<int>(s.height));
        fillImage(wallpaper, wallpaperLuma);
        platform::sim::DesktopPicture::setWallpaper(id, wallpaper);
        return id;
    }

    // A window of another application over the whole of the primary display, closed with the
    // test.
    int cover(int luma) {
        const auto layout = desktop.windowServer().screenLayouts().front();
        covers_.push_back(platform::sim::OtherWindows::shared().open(
            platform::Rect{{0, 0}, layout.frameTopLeft.size}, grey(luma)));
        return covers_.back();
    }
    void TearDown() override {
        for (const int window : covers_) {
            platform::sim::OtherWindows::shared().close(window);
        }
        capture.faults() = {};
        capture.holdAnswers(false);
        EngineTest::TearDown();
    }

    static void setAdaptation(bool on) {
        platform::defaults::Defaults::set(SettingsKeys::adaptLuminance(), on);
        settle();
    }

    static DisplayLumaPtr measurer(DisplayID id) {
        auto found = DisplayLumas::table().find(id);
        return found == DisplayLumas::table().end() ? nullptr : found->second;
    }

    size_t running() { return capture.runningStreams().size(); }

    // Moves time in small steps until the predicate holds or the limit passes.
    template <class Predicate>
    static bool advanceUntil(Predicate done, int limitMs) {
        for (int ms = 0; ms < limitMs && !done(); ++ms) {
            advance(1);
        }
        return done();
    }

    static size_t walksLogged() { return loggedStartingWith("Luma Brightness for "); }

private:
    static void fillImage(platform::render::Image& image, int luma) {
        cairo_t* cr = platform::render::Canvas::createContext(image);
        platform::render::Canvas canvas(cr, 1);
        platform::graphics::Path all;
        all.addRect(platform::graphics::Rect{{0, 0}, image.size()});
        canvas.fill(all, grey(luma));
        cairo_destroy(cr);
    }
    uint32_t serial_ = 100;
    std::vector<int> covers_;
};

// What a display's brightness was set to, and when (virtual milliseconds).
struct BrightnessRecord {
    struct Entry {
        double atMs;
        float value;
    };
    std::vector<Entry> entries;
    platform::reactive::AnyCancellable token;

    void follow(const Display& display) {
        token = display.brightness().publisher().dropFirst().sink([this](const float& v) {
            entries.push_back({platform::runtime::MainExecutor::shared().now() / 1e6, v});
        });
    }
};

} // namespace noctavo::testing
