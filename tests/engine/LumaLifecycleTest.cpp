/*
 * Follows the luminance-adaptation capture through its life on one plain display: switching it on
 * and off, rebuilds of the display list, a second display arriving, streams that stop by
 * themselves, and starts that fail at each step. DisplayLumas::table() maps a display ID to its
 * measurer, which holds a weak pointer to its Display and its capture stream. Each test reads the
 * simulated capture's running streams and the table together, so a leftover stream or a stale
 * entry shows up.
 */
#include "LumaFixture.hpp"

#include <functional>

using namespace noctavo;
using namespace noctavo::testing;
using platform::capture::CaptureError;

namespace {

class LumaLifecycle : public LumaTest {
protected:
    // Plugs one display and builds the display list with adaptation still off, keeping the ID for
    // the test.
    DisplayID onlyDisplay() {
        id = plugPlain();
        start();
        return id;
    }
    DisplayID id = 0;
};

TEST_F(LumaLifecycle, AdaptationOffCapturesNothing) {
    onlyDisplay();
    advance(1000);
    EXPECT_EQ(running(), 0u);
    EXPECT_TRUE(DisplayLumas::table().empty());
}

TEST_F(LumaLifecycle, SwitchingOffStopsTheStreamAndEmptiesTheTable) {
    onlyDisplay();
    setAdaptation(true);
    ASSERT_EQ(running(), 1u);
    setAdaptation(false);
    EXPECT_EQ(running(), 0u);
    EXPECT_TRUE(DisplayLumas::table().empty());
}

// A rebuild (plug, wake) makes a new Display for the same ID: the measurer of the old one
// counts as absent, a fresh stream measures the new one, and the old stream stops.
TEST_F(LumaLifecycle, ARebuildKeepsAdaptationAlive) {
    onlyDisplay();
    setAdaptation(true);
    advance(1000);
    const auto before = measurer(id);
    // Reconfiguring makes a new Display under the same ID, so the old measurer's weak pointer no
    // longer names the listed display.
    DisplayManager::shared().reconfigure();
    settle();
    advance(1000);
    ASSERT_EQ(running(), 1u);
    const auto after = measurer(id);
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->display.lock(), display(id));
    EXPECT_EQ(after->stream, capture.runningStreams().front());

    // A window of luma 255 over the whole display makes the picture bright; within 1.5 s a
    // brightness walk is logged and the level falls below 1.
    cover(255); // and it still adapts
    advance(1500);
    EXPECT_GE(walksLogged(), 1u);
    EXPECT_LT(display(id)->brightness().get(), 1.0f);
}

TEST_F(LumaLifecycle, TwoQuickUpdatesLeaveOneMeasurerAndStopTheEarlierStream) {
    onlyDisplay();
    auto& manager = DisplayManager::shared();
    // The update and a direct start both run before settle(), so two starts are pending at once.
    // After settling, one stream and one entry remain, and that entry holds the running stream.
    manager.updateLumaAdaptation(true);
    DisplayLumas::startLumaStream(display(id), [](auto) {});
    settle();
    EXPECT_EQ(running(), 1u);
    EXPECT_EQ(DisplayLumas::table().size(), 1u);
    EXPECT_EQ(measurer(id)->stream, capture.runningStreams().front());
}

// The switch goes off (or a second display arrives) while the start waits for an answer:
// the start gives up and no stream is left running.
TEST_F(LumaLifecycle, SwitchingOffDuringTheStartLeavesNoStream) {
    // The count is how many held answers are released before the switch goes off: none leaves the
    // start waiting for the shareable content, one leaves it waiting for the capture to start.
    const std::vector<std::pair<const char*, int>> waits{
        {"waiting for the shareable content", 0},
        {"waiting for the capture to start", 1},
    };
    onlyDisplay();
    for (const auto& [name, answered] : waits) {
        capture.holdAnswers(true);
        setAdaptation(true);
        for (int i = 0; i < answered; ++i) {
            ASSERT_TRUE(capture.releaseAnswer()) << name;
            settle();
        }
        setAdaptation(false);
        capture.holdAnswers(false);
        settle();
        advance(1000);
        EXPECT_EQ(running(), 0u) << name;
        EXPECT_TRUE(DisplayLumas::table().empty()) << name;
    }
}

TEST_F(LumaLifecycle, ASecondDisplayArrivingDuringTheStartLeavesNoStream) {
    onlyDisplay();
    capture.holdAnswers(true);
    setAdaptation(true);
    // This display stays plugged until the test ends, when the fixture's scope unplugs what the
    // test plugged.
    plugPlain();
    DisplayManager::shared().reconfigure();
    settle();
    capture.holdAnswers(false);
    settle();
    advance(1000);
    EXPECT_EQ(running(), 0u);
    EXPECT_TRUE(DisplayLumas::table().empty());
}

TEST_F(LumaLifecycle, ASecondDisplayStopsCaptureAndUnpluggingItStartsItAgain) {
    onlyDisplay();
    setAdaptation(true);
    ASSERT_EQ(running(), 1u);
    const auto second = plugPlain();
    DisplayManager::shared().reconfigure();
    settle();
    EXPECT_EQ(running(), 0u);
    EXPECT_TRUE(DisplayLumas::table().empty());
    desktop.unplugDisplay(second);
    DisplayManager::shared().reconfigure();
    settle();
    EXPECT_EQ(running(), 1u);
    EXPECT_TRUE(measurer(id));
}

TEST_F(LumaLifecycle, AStreamThatStopsByItselfLeavesTheTableAndALaterUpdateStartsAnew) {
    onlyDisplay();
    setAdaptation(true);
    // The stream stops as if the system ended it. The stop handler logs the error once and drops
    // the entry while the switch stays on, so the plain update below starts a new stream.
    capture.interrupt(id, CaptureError{-3821, "The display went to sleep"});
    settle();
    EXPECT_EQ(loggedStartingWith("Stream stopped with error: capture error -3821: The display "
                                 "went to sleep"),
              1u);
    EXPECT_TRUE(DisplayLumas::table().empty());
    DisplayManager::shared().updateLumaAdaptation();
    settle();
    EXPECT_EQ(running(), 1u);
}

// An older measurer's stop must not take the entry of the one that replaced it.
TEST_F(LumaLifecycle, TheStopHandlerRemovesOnlyItsOwnEntry) {
    onlyDisplay();
    setAdaptation(true);
    const auto older = measurer(id);
    const auto olderStream = older->stream;
    DisplayLumas::startLumaStream(display(id), [](auto) {});
    settle();
    const auto newer = measurer(id);
    ASSERT_NE(newer, older);
    // The older measurer's stop handler is called by hand after the newer one has taken its ID.
    older->didStopWithError(*olderStream, CaptureError{-1, "late"});
    settle();
    EXPECT_EQ(measurer(id), newer);
    EXPECT_EQ(running(), 1u);
}

TEST_F(LumaLifecycle, FailedStartsAreLoggedWithTheDisplay) {
    // entryStays is true only for a refused start, the one failure after which the measurer keeps
    // its table entry.
    struct Case {
        const char* name;
        std::function<void(platform::sim::SimulatedScreenCapture::Faults&, DisplayID)> inject;
        std::string error;
        bool entryStays;
    };
    const std::vector<Case> cases{
        {"no shareable content",
         [](auto& f, DisplayID) {
             f.shareableContent = CaptureError{-3801, "declined"};
         },
         "capture error -3801: declined", false},
        {"the display is not shareable", [](auto& f, DisplayID d) { f.leftOut = {d}; },
         "message(\"No display with ID %\")", false},
        {"output refused",
         [](auto& f, DisplayID) {
             f.addOutput = CaptureError{-3802, "no output"};
         },
         "capture error -3802: no output", false},
        {"start refused",
         [](auto& f, DisplayID) {
             f.start = CaptureError{-3803, "no start"};
         },
         "capture error -3803: no start", true},
    };
    onlyDisplay();
    for (const auto& c : cases) {
        capture.faults() = {};
        c.inject(capture.faults(), id);
        std::string error = c.error;
        // The not-shareable message carries the display ID, so '%' is replaced by it: an ID of 5
        // gives "No display with ID 5".
        if (auto at = error.find('%'); at != std::string::npos) {
            error.replace(at, 1, std::to_string(id));
        }
        const std::string line = "Luma error on " + display(id)->description() + ": " + error;
        setAdaptation(true);
        EXPECT_EQ(logged(line), 1u) << c.name;
        EXPECT_EQ(running(), 0u) << c.name;
        EXPECT_EQ(measurer(id) != nullptr, c.entryStays) << c.name;
        // A failed start keeps its entry, so a later update does not try again; the others do.
        DisplayManager::shared().updateLumaAdaptation();
        settle();
        EXPECT_EQ(logged(line), c.entryStays ? 1u : 2u) << c.name;
        // Switching off removes any entry that is left, so the next case begins from an empty
        // table; its faults are reset at the top of the loop.
        setAdaptation(false);
        EXPECT_TRUE(DisplayLumas::table().empty()) << c.name;
    }
}

} // namespace
