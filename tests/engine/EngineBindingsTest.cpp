/*
 * Checks the engine's bindings: the handle to the shared display manager, and the get/set pairs
 * for the master level, one display's level and its exclusion. A write through a binding runs the
 * same reactions as the engine's own changes, so each test reads the effects back from the
 * displays, the gamma tables and the stored settings.
 */
#include "engine/EngineBindings.hpp"

#include "EngineFixture.hpp"
#include "engine/DisplayManagerHandle.hpp"

using namespace noctavo;
using namespace noctavo::testing;

namespace {

class EngineBindings : public EngineTest {};

TEST_F(EngineBindings, TheHandleIsTheSharedManager) {
    EXPECT_EQ(sharedDisplayManager().get(), &DisplayManager::shared());
    EXPECT_EQ(sharedDisplayManager(), sharedDisplayManager());
}

TEST_F(EngineBindings, WritesRunTheChangeReactions) {
    const auto first = plug("LG One");
    const auto second = plug("LG Two");
    start();
    auto master = masterBrightnessBinding(sharedDisplayManager());
    // The master at 0.5 moves the second display to 0.5 and scales the first one's calibrated
    // table by 0.08 + 0.92 × 0.5^0.8, about 0.6084.
    master.set(0.5f);
    EXPECT_FLOAT_EQ(master.get(), 0.5f);
    // The master moved both followers, and each one dimmed its gamma table.
    EXPECT_EQ(currentRed(first), calibratedRed(first, 0.08f + 0.92f * std::pow(0.5f, 0.8f)));
    EXPECT_FLOAT_EQ(display(second)->brightness().get(), 0.5f);
    advance(300); // the master's own move records no curve point

    auto one = brightnessBinding(display(first));
    one.set(0.25f);
    EXPECT_FLOAT_EQ(display(first)->brightness().get(), 0.25f);
    EXPECT_FLOAT_EQ(display(second)->brightness().get(), 0.5f);
    advance(300); // the display's own move becomes a curve point
    EXPECT_EQ(platform::defaults::Defaults::get(SettingsKeys::brightnessSplineMapping()).size(),
              1u);

    // Exclusion lands in two places: on the display, and under its UUID in the manager's set.
    auto excluded = excludedBinding(display(second));
    excluded.set(true);
    EXPECT_TRUE(display(second)->excluded().get());
    EXPECT_TRUE(DisplayManager::shared().displaysExcludedFromAll.wrappedValue().contains(
        display(second)->uuid()));
}

TEST_F(EngineBindings, ABindingOfADisplayThatIsGoneReadsZeroAndWritesNothing) {
    auto gone = Display::make(DisplayManager::shared(), 4242);
    auto brightness = brightnessBinding(gone);
    auto excluded = excludedBinding(gone);
    // After the test drops its only pointer, the bindings read zero and false, and the two writes
    // only have to pass with no effect.
    gone.reset();
    EXPECT_EQ(brightness.get(), 0.0f);
    EXPECT_FALSE(excluded.get());
    brightness.set(0.3f);
    excluded.set(true);
}

} // namespace
