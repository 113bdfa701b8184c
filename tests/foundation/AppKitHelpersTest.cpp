/*
 * Tests small helpers: constants, appearance names, aspect ratio, activating the app, delayed
 * dispatch on a queue, a background colour set from another thread, and geometry hashing. The
 * shared ExecutorDriver drives time and the main thread, so runUntilIdle runs queued work and
 * advance moves the clock.
 */
#include "foundation/AppKitHelpers.hpp"

#include "foundation/GeometryHashing.hpp"
#include "platform/appkit/Application.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <unordered_set>

using namespace kelvara;
using platform::runtime::DispatchQueue;
using platform::runtime::ExecutorDriver;
using platform::runtime::MainExecutor;

TEST(AppKitHelpers, ConstantsAndAppearances) {
    EXPECT_EQ(VisualEffectMaterial::osd(), 26);
    EXPECT_EQ(Appearances::dark()->name, "NSAppearanceNameDarkAqua");
    EXPECT_EQ(Appearances::light()->name, "NSAppearanceNameAqua");
    EXPECT_EQ(Appearances::vibrantDark()->name, "NSAppearanceNameVibrantDark");
    EXPECT_EQ(Appearances::vibrantLight()->name, "NSAppearanceNameVibrantLight");
    // The ratio is width over height, so 1920 by 1080 gives about 1.78.
    EXPECT_EQ(aspectRatio({1920, 1080}), 1920.0 / 1080.0);
}

TEST(AppKitHelpers, ActivateAppMakesTheApplicationActive) {
    EXPECT_FALSE(platform::appkit::Application::shared().isActive());
    activateApp();
    EXPECT_TRUE(platform::appkit::Application::shared().isActive());
    // Deactivates again so the next test starts from an inactive app.
    platform::appkit::Application::shared().deactivate();
}

TEST(AppKitHelpers, AsyncAfterOnAQueueRunsAtTheDeadlineUnlessCancelled) {
    DispatchQueue queue("test.queue", 1);
    std::atomic<int> ran{0};
    // The 0 ms job runs on the next idle pass. The two 50 ms jobs wait until the clock advances,
    // and the cancelled one never adds its 100, so the total ends at 11.
    auto due = asyncAfter(queue, 0, [&] { ++ran; });
    auto later = asyncAfter(queue, 50, [&] { ran += 10; });
    auto cancelled = asyncAfter(queue, 50, [&] { ran += 100; });
    cancelled->cancel();
    ExecutorDriver::shared().runUntilIdle();
    EXPECT_TRUE(due->wait(std::chrono::steady_clock::now() + std::chrono::seconds(20)));
    EXPECT_EQ(ran.load(), 1);
    ExecutorDriver::shared().advance(std::chrono::milliseconds(50));
    EXPECT_TRUE(later->wait(std::chrono::steady_clock::now() + std::chrono::seconds(20)));
    // Waiting on a cancelled job still returns true rather than running out its time.
    EXPECT_TRUE(cancelled->wait(std::chrono::steady_clock::now() + std::chrono::seconds(20)));
    EXPECT_EQ(ran.load(), 11);
}

TEST(AppKitHelpers, BackgroundColourFromAnotherThreadLandsOnMainLater) {
    auto view = std::make_shared<platform::appkit::View>();
    // Called off the main thread, the colour is queued onto the main executor, so the view has no
    // layer until runUntilIdle runs it.
    std::thread([view] { applyBackgroundColor(view, platform::appkit::Color::black()); }).join();
    EXPECT_FALSE(view->wantsLayer());
    ExecutorDriver::shared().runUntilIdle();
    ASSERT_TRUE(view->layer());
    EXPECT_EQ(view->layer()->backgroundColor, platform::appkit::Color::black());
    // Called on the main thread, the change applies at once, and nullopt clears the colour.
    applyBackgroundColor(view, std::nullopt);
    EXPECT_EQ(view->layer()->backgroundColor, std::nullopt);
}

TEST(GeometryHashing, EqualValuesHashEqualAcrossZeroSigns) {
    using platform::Rect;
    // 0.0 and -0.0 compare equal, so they must hash equal, and the set below keeps only one rect.
    EXPECT_EQ(std::hash<Rect>{}(Rect::make(0.0, -0.0, 10, 20)),
              std::hash<Rect>{}(Rect::make(-0.0, 0.0, 10, 20)));
    EXPECT_NE(std::hash<platform::Point>{}({1, 2}), std::hash<platform::Point>{}({2, 1}));
    // The second argument seeds the hash, so the same size gives different hashes under seeds 1
    // and 2.
    EXPECT_NE(hashValue(platform::Size{3, 4}, 1), hashValue(platform::Size{3, 4}, 2));
    std::unordered_set<Rect> rects{Rect::make(0, 0, 1, 1), Rect::make(-0.0, 0, 1, 1)};
    EXPECT_EQ(rects.size(), 1u);
}
