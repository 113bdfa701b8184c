#pragma once

#include "engine/DisplayManager.hpp"
#include "engine/GammaViewController.hpp"
#include "engine/WindowControllerStore.hpp"
#include "platform/appkit/Storyboard.hpp"
#include "platform/appkit/Window.hpp"
#include "platform/log/SystemLog.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "tests/engine/EngineScope.hpp"

#include <chrono>
#include <gtest/gtest.h>

namespace noctavo::testing {

// The simulated desktop with the engine's windows defined, and the steps every test on it
// takes: find a display of the list, move the virtual clock, read a display's gamma table. At
// its end the test gives back what it made (EngineScope).
class DesktopTest : public ::testing::Test {
protected:
    EngineScope engine;
    platform::sim::SimulatedDesktop& desktop = platform::sim::SimulatedDesktop::shared();

    void SetUp() override {
        auto storyboard = std::make_shared<platform::appkit::Storyboard>();
        registerEngineWindows(*storyboard);
        platform::appkit::Storyboard::setMainStoryboard(storyboard);
    }
    void TearDown() override { engine.letGo(); }

    DisplayPtr display(DisplayID id) {
        for (const auto& d : DisplayManager::shared().online().get()) {
            if (d->id() == id)
                return d;
        }
        return nullptr;
    }

    static void advance(int ms) {
        platform::runtime::ExecutorDriver::shared().advance(std::chrono::milliseconds(ms));
    }
    static void settle() { platform::runtime::ExecutorDriver::shared().runUntilIdle(); }

    // The display's calibrated table with every entry multiplied by the factor.
    std::vector<float> calibratedRed(DisplayID id, float factor = 1) {
        auto table = desktop.displayServices().calibratedTable(id)->red;
        for (auto& v : table)
            v *= factor;
        return table;
    }
    std::vector<float> currentRed(DisplayID id) {
        return desktop.displayServices().currentTable(id)->red;
    }
};

// Displays are plugged by the test, then start() builds the display list.
class EngineTest : public DesktopTest {
protected:
    DisplayID plug(std::string name, uint32_t vendor = 0x1E6D, uint32_t serial = 0) {
        platform::sim::DisplaySetup spec;
        spec.name = std::move(name);
        spec.vendor = vendor;
        spec.serial = serial;
        return desktop.plugDisplay(spec);
    }

    DisplayManager& start() {
        auto& manager = DisplayManager::shared();
        manager.reconfigure();
        settle();
        return manager;
    }

    // Log entries written with exactly this message (and no context value).
    static size_t logged(const std::string& message) {
        return loggedWhere([&](const auto& entry) { return entry.text == message + " "; });
    }
    static size_t loggedStartingWith(const std::string& prefix) {
        return loggedWhere([&](const auto& entry) { return entry.text.starts_with(prefix); });
    }
    template <class Predicate>
    static size_t loggedWhere(Predicate matches) {
        size_t count = 0;
        for (const auto& entry : platform::log::SystemLog::shared().captured()) {
            count += matches(entry);
        }
        return count;
    }

    std::shared_ptr<platform::appkit::Window> overlay(DisplayID id) {
        auto controller = windowController(id, WindowKind::shade);
        return controller ? controller->window() : nullptr;
    }
};

} // namespace noctavo::testing
