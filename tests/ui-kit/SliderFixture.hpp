#pragma once

#include "foundation/PanelWindow.hpp"
#include "platform/appkit/Application.hpp"
#include "platform/appkit/Screen.hpp"
#include "platform/reactive/Published.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/ScrollGestures.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "platform/ui/HostingView.hpp"
#include "platform/ui/Transaction.hpp"
#include "platform/ui/UI.hpp"
#include "tests/support/AnimationsAtOnce.hpp"
#include "tests/support/DesktopScope.hpp"
#include "ui-kit/BigSurSlider.hpp"
#include "ui-kit/PopoverRoots.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace kelvara::testing {

using namespace std::chrono_literals;
using platform::Point;
using platform::Rect;
using platform::runtime::ExecutorDriver;
using platform::runtime::MainExecutor;
using platform::sim::SimulatedDesktop;
namespace ui = platform::ui;
using EventType = platform::appkit::EventType;

// The sliders' values, observed by the panel so that it redraws when one changes.
struct Model : platform::reactive::ObservableObject {
    platform::reactive::Published<float> a{0.5f, this};
    platform::reactive::Published<float> b{0.5f, this};
    static Binding<float> bind(platform::reactive::Published<float>& value) {
        return Binding<float>([&value] { return value.get(); },
                              [&value](const float& v) { value = v; });
    }
};

// Reads the panel's EnvState for the test.
struct EnvProbe {
    std::shared_ptr<EnvState>* out;
    View body(ui::Context& context) const {
        *out = context.environmentObject<EnvState>();
        return View();
    }
};

// Two 200 x 22 sliders "a" and "b" in a column 10 points apart, inside a KelvaraView, in a
// panel at (100, 100) on a plugged display. Points are given in the panel's own
// coordinates (top-left) and turned into the desktop's. Animations finish at once.
class SliderTest : public ::testing::Test {
protected:
    using Options = BigSurSlider::Options;

    void SetUp() override {
        platform::sim::DisplaySetup display;
        display.size = {1440, 900};
        SimulatedDesktop::shared().plugDisplay(display);
        ExecutorDriver::shared().runUntilIdle();
    }
    // The panel goes, the application is no longer the active one, and what the pointer
    // started (delayed hover reports) ends within the test.
    void TearDown() override {
        if (panel) {
            panel->forceClose();
        }
        if (platform::appkit::Application::shared().isActive()) {
            platform::appkit::Application::shared().deactivate();
        }
        ExecutorDriver::shared().advance(std::chrono::seconds(1));
    }

    void show(Options a = {}, Options b = {}, bool disableA = false) {
        auto m = model;
        auto probe = &env;
        const View column =
            ui::VStack({.spacing = 10},
                       {View(EnvProbe{probe}),
                        View(BigSurSlider(Model::bind(m->a), a)).disabled(disableA).id("a"),
                        View(BigSurSlider(Model::bind(m->b), b)).id("b")})
                .padding(10);
        struct Observing {
            std::shared_ptr<Model> model;
            View column;
            View body(ui::Context& context) const {
                context.observe(model);
                return column;
            }
        };
        panel = PanelWindow::create(KelvaraView(palette::red(), Observing{model, column}),
                                    platform::appkit::Screen::screens().at(0), std::nullopt);
        panel->show({.point = Point{100, 100}});
        settle();
    }

    ui::HostingView& hosting() {
        return *std::dynamic_pointer_cast<ui::HostingView>(panel->contentView());
    }
    Rect frameOf(const std::string& id) { return *hosting().host().frameOf(id); }
    // A point of slider `id` at a fraction of its width, half way down.
    Point on(const std::string& id, double fraction) {
        const Rect f = frameOf(id);
        return {f.minX() + f.width() * fraction, f.minY() + f.height() / 2};
    }
    Point global(Point p) {
        const Rect frame = panel->frame();
        return {frame.minX() + p.x, frame.maxY() - p.y};
    }

    void moveTo(Point p) {
        SimulatedDesktop::shared().movePointer(global(p));
        SimulatedDesktop::shared().mouseEvent(EventType::mouseMoved);
        settle();
    }
    void press(Point p) {
        SimulatedDesktop::shared().movePointer(global(p));
        SimulatedDesktop::shared().mouseEvent(EventType::leftMouseDown);
        settle();
    }
    void dragTo(Point p) {
        SimulatedDesktop::shared().movePointer(global(p));
        SimulatedDesktop::shared().mouseEvent(EventType::leftMouseDragged);
        settle();
    }
    void release() {
        SimulatedDesktop::shared().mouseEvent(EventType::leftMouseUp);
        settle();
    }
    // Enters the slider and moves within it, so that the delayed hover report finds the
    // pointer moved and marks the slider hovered.
    void hover(const std::string& id) {
        moveTo(on(id, 0.5));
        moveTo(on(id, 0.52));
        advance(200ms);
    }
    void scroll(platform::appkit::Event record) {
        SimulatedDesktop::shared().scrollEvent(record);
        settle();
    }
    static platform::appkit::Event preciseScroll(double dy, platform::input::EventPhase phase,
                                                 bool inverted = false) {
        platform::appkit::Event e;
        e.scrollingDeltaY = dy;
        e.deltaY = dy / 10;
        e.hasPreciseScrollingDeltas = true;
        e.phase = phase;
        e.isDirectionInvertedFromDevice = inverted;
        return e;
    }
    void advance(std::chrono::milliseconds ms) {
        ExecutorDriver::shared().advance(ms);
        settle();
    }
    void settle() {
        ExecutorDriver::shared().runUntilIdle();
        hosting().host().update();
    }
    platform::render::Image picture() { return hosting().renderImage(1); }

    const testsupport::DesktopScope desktop;
    const testsupport::AnimationsAtOnce atOnce;
    std::shared_ptr<Model> model = std::make_shared<Model>();
    std::shared_ptr<EnvState> env;
    std::shared_ptr<PanelWindow> panel;
};

} // namespace kelvara::testing
