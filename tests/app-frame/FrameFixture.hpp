#pragma once

#include "app-frame/KelvaraAppDelegate.hpp"
#include "app-frame/SettingsKeys.hpp"
#include "app-frame/StatusBarController.hpp"
#include "hotkeys/kelvara/KeysManager.hpp"
#include "platform/appkit/Application.hpp"
#include "platform/appkit/NamedImage.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "platform/ui/UI.hpp"
#include "tests/support/DesktopScope.hpp"
#include "tests/support/SettingsScope.hpp"

#include <chrono>
#include <gtest/gtest.h>

namespace kelvara::testing {

// Lets go of a launched delegate, as the program never does with its one delegate: its panel
// and notification close, its status-bar controller and the item's window delegate (which
// hold each other) are parted, so the controller takes its item out of the bar, and nothing
// keeps it any more.
template <class Delegate>
void letGoOf(std::shared_ptr<Delegate>& launched) {
    if (const auto controller = launched->statusBar) {
        if (controller->window()) {
            controller->window()->forceClose();
        }
        if (controller->delegate) {
            controller->delegate->statusBarController = nullptr;
        }
    }
    launched->closeNotification();
    if (currentAppDelegate() == launched) {
        setCurrentAppDelegate(nullptr);
        KeysManager::shared().onSpecialHotkey = nullptr; // it holds the delegate
    }
    launched.reset();
}

// One 1440 x 900 screen and a launched delegate whose panel content is a 300 x 200 card.
//
// The program has one delegate for its life; each test has its own and lets go of it at its
// end (letGoOf), after what the launch and the test started has run out; the application is
// then no longer active, and the settings and the desktop return to how the test found them.
class FrameTest : public ::testing::Test {
protected:
    const testsupport::SettingsScope settings;
    const testsupport::DesktopScope desktopFound;
    platform::sim::SimulatedDesktop& desktop = platform::sim::SimulatedDesktop::shared();
    std::shared_ptr<KelvaraAppDelegate> delegate = std::make_shared<KelvaraAppDelegate>();

    void SetUp() override {
        platform::sim::DisplaySetup main;
        main.size = {1440, 900};
        desktop.plugDisplay(main);
        platform::appkit::NamedImage::registerImage("MenubarIcon", "sun.max", {16, 16});
        platform::appkit::Application::shared().setTerminationHandler([] {});
        settle();
    }

    void TearDown() override {
        advance(10'000); // what the launch and the test started comes first
        letGoOf(delegate);
        if (platform::appkit::Application::shared().isActive()) {
            platform::appkit::Application::shared().deactivate();
        }
        advance(10'000);
    }

    void launch(bool withContent = true) {
        if (withContent) {
            delegate->contentView =
                platform::ui::View(platform::ui::Color::white()).frame(300, 200);
        }
        delegate->connectToApplication();
        delegate->applicationDidFinishLaunching();
        settle();
    }

    StatusBarController& bar() { return *delegate->statusBar; }
    std::shared_ptr<PanelWindow> panel() { return bar().window(); }
    bool panelShown() { return bar().isPanelVisible(); }

    platform::Rect itemFrame() { return bar().statusItem->button()->window()->frame(); }
    void clickAt(platform::Point point) {
        desktop.movePointer(point);
        desktop.click();
        settle();
    }
    void clickItem() { clickAt({itemFrame().midX(), itemFrame().midY()}); }

    static void advance(int ms) {
        platform::runtime::ExecutorDriver::shared().advance(std::chrono::milliseconds(ms));
    }
    static void settle() { platform::runtime::ExecutorDriver::shared().runUntilIdle(); }
};

} // namespace kelvara::testing
