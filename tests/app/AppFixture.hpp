#pragma once

#include "app-frame/SettingsKeys.hpp"
#include "app-frame/StatusBarController.hpp"
#include "app/ApplicationCommands.hpp"
#include "app/ApplicationState.hpp"
#include "app/NoctavoApp.hpp"
#include "platform/appkit/Application.hpp"
#include "platform/appkit/LoginItems.hpp"
#include "platform/runtime/Bundle.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "platform/ui/HostingView.hpp"
#include "platform/ui/Text.hpp"
#include "tests/app-frame/FrameFixture.hpp"
#include "tests/engine/EngineFixture.hpp"
#include "tests/support/AnimationsAtOnce.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace noctavo::testing {

// The application on the simulated desktop: the test plugs displays, then launch() runs the
// program's launch; clicks and drags go through the desktop like a user's.
//
// The program launches once in its life; a test lets go of its application at its end: what
// the launch and the test started runs out, the delegate goes (letGoOf), the application is no
// longer active, a session the test ended begins again, and the engine gives back the rest.
class AppTest : public DesktopTest {
protected:
    const testsupport::AnimationsAtOnce atOnce;
    NoctavoApp app;
    int terminations = 0;

    void SetUp() override {
        platform::runtime::setMainBundleIdentifier("com.noctavo.app");
        DesktopTest::SetUp();
        platform::appkit::Application::shared().setTerminationHandler([this] {
            ++terminations;
            desktop.endClientSession();
        });
    }
    void TearDown() override {
        advance(10'000);
        kelvara::testing::letGoOf(app.appDelegate);
        auto& application = platform::appkit::Application::shared();
        if (application.isActive()) {
            application.deactivate();
        }
        application.setTerminationHandler([] {}); // this test's counter goes with it
        if (desktop.clientSessionEnded()) {
            desktop.beginClientSession();
        }
        // A login item the test registered goes, with the file that keeps it.
        auto& loginItems = platform::appkit::LoginItems::shared();
        if (loginItems.isEnabled()) {
            loginItems.setEnabled(false);
        }
        std::filesystem::remove(platform::defaults::UserDefaults::configurationFolder() /
                                "login-items.plist");
        DesktopTest::TearDown();
    }

    // At x (and y, top-left coordinates, growing downwards) when x is given.
    DisplayID plug(std::string name, uint32_t serial, double x = -1, double y = 0) {
        platform::sim::DisplaySetup spec;
        spec.name = std::move(name);
        spec.serial = serial;
        spec.size = {1440, 900};
        if (x >= 0)
            spec.position = platform::Point{x, y};
        const auto id = desktop.plugDisplay(spec);
        settleTheDisplays();
        return id;
    }
    void unplug(DisplayID id) {
        desktop.unplugDisplay(id);
        settleTheDisplays();
    }
    // The application hears of a change of the displays twice: through the screen parameters
    // at once, and through the reconfiguration callbacks, on their own thread. Runs what both
    // queued on the main thread, however late that thread ran.
    void settleTheDisplays() {
        desktop.displayServices().awaitAnnouncements();
        settle();
    }
    void launch() {
        app.launch();
        settle();
    }
    // A later launch: the panel does not open by itself.
    void launchAgain() {
        platform::defaults::Defaults::set(kelvara::SettingsKeys::launchCount(), int64_t{4});
        launch();
    }

    kelvara::StatusBarController& bar() { return *app.appDelegate->statusBar; }
    bool panelShown() { return bar().isPanelVisible(); }
    nlohmann::json state() {
        settle();
        return applicationState(app);
    }
    std::vector<std::string> rowNames() {
        std::vector<std::string> names;
        const auto now = state();
        for (const auto& row : now["rows"])
            names.push_back(row["name"]);
        return names;
    }

    platform::Rect target(const std::string& name) {
        settle();
        auto frame = targetFrame(app, name);
        EXPECT_TRUE(frame) << name;
        return frame.value_or(platform::Rect{});
    }
    // Where the shown windows' view trees draw a text of exactly these characters, on
    // screen (bottom-left coordinates), found in the trees as laid out.
    std::vector<platform::Rect> textFrames(const std::string& text) {
        settle();
        const platform::ui::View probe = platform::ui::Text(text);
        std::vector<platform::Rect> frames;
        for (const auto& window : platform::appkit::Application::shared().windows()) {
            auto hosting =
                std::dynamic_pointer_cast<platform::ui::HostingView>(window->contentView());
            if (!window->isVisible() || !hosting) {
                continue;
            }
            forEachNode(hosting->host().root(), [&](const platform::ui::Node& node) {
                if (node.view().kind() == probe.impl().kind() && node.view().equals(probe.impl()))
                    frames.push_back(hosting->screenRect(node.frame()));
            });
        }
        return frames;
    }
    template <class Visit>
    static void forEachNode(const platform::ui::Node& node, const Visit& visit) {
        visit(node);
        for (const auto& child : node.children())
            forEachNode(*child, visit);
    }

    void clickAt(platform::Point point) {
        desktop.movePointer(point);
        desktop.mouseEvent(platform::appkit::EventType::mouseMoved);
        desktop.click();
        settle();
    }
    void click(const std::string& name) {
        const auto frame = target(name);
        clickAt({frame.midX(), frame.midY()});
    }
    // Drags along the control to the fraction of its width.
    void drag(const std::string& name, double fraction) {
        const auto frame = target(name);
        desktop.movePointer({frame.midX(), frame.midY()});
        desktop.mouseEvent(platform::appkit::EventType::leftMouseDown);
        desktop.movePointer({frame.minX() + fraction * frame.width(), frame.midY()});
        desktop.mouseEvent(platform::appkit::EventType::leftMouseDragged);
        desktop.mouseEvent(platform::appkit::EventType::leftMouseUp);
        settle();
    }
    // The pointer comes onto the control and moves a little on it.
    void hover(const std::string& name) {
        const auto frame = target(name);
        for (double dx : {0.0, 1.0}) {
            desktop.movePointer({frame.midX() + dx, frame.midY()});
            desktop.mouseEvent(platform::appkit::EventType::mouseMoved);
        }
        settle();
    }
};

// Two displays side by side, "Left" and "Right", and the panel open.
class TwoDisplaysPanelTest : public AppTest {
protected:
    DisplayID left = 0, right = 0;
    void SetUp() override {
        AppTest::SetUp();
        left = plug("Left", 1, 0);
        right = plug("Right", 2, 1440);
        launchAgain();
        click("statusitem");
        ASSERT_TRUE(panelShown());
    }
};

// The factor the gamma table is scaled by for a brightness.
inline float gammaFactor(float brightness) {
    return 0.08f + 0.92f * std::pow(brightness, 0.8f);
}

} // namespace noctavo::testing
