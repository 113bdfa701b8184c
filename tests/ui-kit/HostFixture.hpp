#pragma once

#include "platform/render/Image.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/ui/Transaction.hpp"
#include "platform/ui/UI.hpp"
#include "tests/support/AnimationsAtOnce.hpp"
#include "ui-kit/EnvState.hpp"
#include "ui-kit/Palette.hpp"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvara::testing {

// A binding to a value the test holds.
template <class T>
platform::ui::Binding<T> bindTo(std::shared_ptr<T> value) {
    return platform::ui::Binding<T>([value] { return *value; },
                                    [value](const T& v) { *value = v; });
}

// A view tree alone in a host of a fixed size, with an EnvState in its environment; pointer
// input goes to the centres of views found by id. Animations finish at once.
struct Host {
    explicit Host(platform::ui::View root, platform::Size size = {400, 300},
                  platform::ui::ColorScheme scheme = platform::ui::ColorScheme::light)
        : host(root.environmentObject(env), size) {
        host.setColorScheme(scheme);
        settle();
    }

    void settle() {
        platform::runtime::ExecutorDriver::shared().runUntilIdle();
        host.update();
    }
    platform::Rect frame(const std::string& id) {
        const auto f = host.frameOf(id);
        EXPECT_TRUE(f.has_value()) << "no view " << id;
        return f.value_or(platform::Rect{});
    }
    platform::Point centre(const std::string& id) {
        const auto f = frame(id);
        return {f.midX(), f.midY()};
    }
    void click(const std::string& id) {
        const auto p = centre(id);
        host.mouseMoved(p);
        host.mouseDown(p);
        host.mouseUp(p);
        settle();
    }
    void hover(const std::string& id) {
        host.mouseMoved(centre(id));
        settle();
    }
    void leave() {
        host.mouseExited();
        settle();
    }
    platform::render::Pixel pixelAt(platform::Point p) {
        return host.renderImage().pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    const testsupport::AnimationsAtOnce atOnce;
    std::shared_ptr<EnvState> env = std::make_shared<EnvState>();
    platform::ui::ViewHost host;
};

// The accent colour, which lives as long as the process, while it lives; the one found comes
// back when it goes.
class AccentScope {
public:
    explicit AccentScope(const platform::ui::Color& accent) { setAccent(accent); }
    ~AccentScope() { setAccent(found_); }
    AccentScope(const AccentScope&) = delete;
    AccentScope& operator=(const AccentScope&) = delete;

private:
    const platform::ui::Color found_ = accent();
};

// The pixels on the vertical line through a rectangle's middle at these distances outside it
// (negative: above its top edge; positive: below its bottom edge), as "r,g,b,a": where a
// shadow shows.
inline std::vector<std::string> besideEdges(Host& host, platform::Rect r,
                                            std::initializer_list<double> offsets = {-3, -1, 1, 2,
                                                                                     3, 5}) {
    const auto image = host.host.renderImage();
    std::vector<std::string> pixels;
    for (const double d : offsets) {
        const auto p = image.pixel(static_cast<int>(r.midX()),
                                   static_cast<int>(d < 0 ? r.minY() + d : r.maxY() + d - 1));
        pixels.push_back(std::to_string(p.red) + "," + std::to_string(p.green) + "," +
                         std::to_string(p.blue) + "," + std::to_string(p.alpha));
    }
    return pixels;
}

} // namespace kelvara::testing
