#pragma once

#include "app-frame/KelvaraAppDelegate.hpp"
#include "app-frame/SettingsKeys.hpp"
#include "app-frame/StatusBarController.hpp"
#include "platform/appkit/Application.hpp"
#include "platform/appkit/NamedImage.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "platform/ui/UI.hpp"

#include <chrono>
#include <gtest/gtest.h>

namespace kelvara::testing {

// One 1440 x 900 screen and a launched delegate whose panel content is a 300 x 200 card.
class FrameTest : public ::testing::Test {
protected:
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
