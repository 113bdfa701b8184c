/*
 * Checks notifyUser and removeDeliveredUserNotifications against the simulated notification
 * centre. The fixture installs a backend whose notification centre is a forwarding wrapper that
 * counts whether each add ran on the main thread. Because the simulated centre is shared across
 * tests, authorisation requests are counted from a baseline taken at construction, and TearDown
 * puts back the permission, the answer and the delivered notifications. drain() alternates the
 * centre's queue and the main queue so that replies passing between them finish before results are
 * read.
 */
#include "app-frame/UserNotifications.hpp"

#include "platform/backend/Backend.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/Thread.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "platform/sim/SimulatedHotKeySystem.hpp"
#include "platform/sim/SimulatedKeyboardLayouts.hpp"
#include "platform/sim/SimulatedScreenCapture.hpp"
#include "platform/sim/SimulatedUserNotifications.hpp"

#include <atomic>
#include <gtest/gtest.h>

namespace {

namespace appkit = platform::appkit;
using platform::sim::SimulatedUserNotifications;
using Permission = SimulatedUserNotifications::Permission;

// The simulated centre, noting on which thread each notification was added.
class ThreadNotingCentre final : public appkit::UserNotificationCenter {
public:
    // The shared simulated centre that every call is forwarded to.
    SimulatedUserNotifications& inner = SimulatedUserNotifications::shared();
    // Atomic because add can run on the centre's queue as well as on the main thread.
    std::atomic<int> addedOnMain{0};
    std::atomic<int> addedElsewhere{0};

    void getNotificationSettings(SettingsCompletion completion) override {
        inner.getNotificationSettings(std::move(completion));
    }
    void requestAuthorization(uint64_t options, AuthorizationCompletion completion) override {
        inner.requestAuthorization(options, std::move(completion));
    }
    void add(appkit::UserNotificationRequest request) override {
        (platform::runtime::isMainThread() ? addedOnMain : addedElsewhere)++;
        inner.add(std::move(request));
    }
    void removeDeliveredNotifications(const std::vector<std::string>& identifiers) override {
        inner.removeDeliveredNotifications(identifiers);
    }
};

class UserNotificationsTest : public ::testing::Test {
protected:
    SimulatedUserNotifications& centre = SimulatedUserNotifications::shared();
    ThreadNotingCentre noting;
    // Taken when the fixture is built, before the test asks anything, because the shared centre's
    // count carries over from earlier tests.
    const size_t requestsBefore_ = centre.authorizationRequests();

    void SetUp() override {
        auto& desktop = platform::sim::SimulatedDesktop::shared();
        // The wrapper is installed instead of the simulated centre, so every add made by the code
        // under test passes through its counters.
        platform::backend::install({&desktop.displayServices(), &desktop.windowServer(),
                                    &platform::sim::SimulatedHotKeySystem::shared(),
                                    &platform::sim::SimulatedKeyboardLayouts::shared(),
                                    &platform::sim::SimulatedScreenCapture::shared(), &noting});
    }
    void TearDown() override {
        drain();
        platform::sim::SimulatedDesktop::install();
        // The user's answers go back to a fresh desktop's, and the cards delivered go.
        centre.setPermission(Permission::undecided);
        centre.setAnswerWhenAsked(true);
        // Removal goes to the shared centre directly, so the wrapper's counters stay as the test
        // left them.
        centre.removeDeliveredNotifications(deliveredIdentifiers());
        drain();
    }

    // Lets the centre's queue and the main queue take every turn they have waiting.
    static void drain() {
        // Several rounds, because a reply handled on one queue can queue more work on the other.
        for (int turn = 0; turn < 4; ++turn) {
            SimulatedUserNotifications::shared().waitUntilIdle();
            platform::runtime::ExecutorDriver::shared().runUntilIdle();
        }
    }
    // How many times the application asked for authorisation during the test.
    size_t authorizationRequests() const {
        return centre.authorizationRequests() - requestsBefore_;
    }
    std::vector<std::string> deliveredIdentifiers() const {
        std::vector<std::string> identifiers;
        for (const auto& request : centre.delivered()) {
            identifiers.push_back(request.identifier);
        }
        return identifiers;
    }
};

TEST_F(UserNotificationsTest, WithAlertsOnItPostsOnTheMainThreadWithoutAsking) {
    centre.setPermission(Permission::allowed);
    kelvara::notifyUser("update", "Update ready", "Restart to finish");
    centre.waitUntilIdle();
    // Only the centre's queue has run so far; the settings reply is handled on the main queue, and
    // only then is the request added.
    EXPECT_TRUE(centre.delivered().empty()) << "the settings answer waits for the main queue";
    drain();
    ASSERT_EQ(centre.delivered().size(), 1u);
    // The request carries the identifier, the title, the body and a true flag.
    EXPECT_EQ(centre.delivered()[0], (appkit::UserNotificationRequest{
                                         "update", {"Update ready", "Restart to finish", true}}));
    EXPECT_EQ(authorizationRequests(), 0u);
    EXPECT_EQ(noting.addedOnMain.load(), 1);
    EXPECT_EQ(noting.addedElsewhere.load(), 0);
}

TEST_F(UserNotificationsTest, WithAlertsOffItAsksOncePerCallAndPostsWhenGranted) {
    centre.setPermission(Permission::undecided);
    centre.setAnswerWhenAsked(true);
    kelvara::notifyUser("first", "One", "");
    drain();
    // One call with undecided permission asks once, and the grant then adds from the centre's
    // queue rather than the main thread.
    EXPECT_EQ(authorizationRequests(), 1u);
    EXPECT_EQ(deliveredIdentifiers(), std::vector<std::string>{"first"});
    // The grant posts straight from the centre's queue.
    EXPECT_EQ(noting.addedElsewhere.load(), 1);
    EXPECT_EQ(noting.addedOnMain.load(), 0);
}

TEST_F(UserNotificationsTest, RefusedItPostsNothingAndStillAsksEachTime) {
    centre.setPermission(Permission::undecided);
    centre.setAnswerWhenAsked(false);
    kelvara::notifyUser("a", "A", "a");
    kelvara::notifyUser("b", "B", "b");
    drain();
    // A refusal is not remembered: two calls make two requests and no adds.
    EXPECT_EQ(authorizationRequests(), 2u);
    EXPECT_TRUE(centre.delivered().empty());
    EXPECT_EQ(noting.addedOnMain.load() + noting.addedElsewhere.load(), 0);
}

TEST_F(UserNotificationsTest, RemovesDeliveredNotificationsByIdentifier) {
    centre.setPermission(Permission::allowed);
    for (const char* id : {"a", "b", "c", "b"}) {
        kelvara::notifyUser(id, std::string("title ") + id, "");
        drain();
    }
    // Posting "b" again replaces the first "b", which then comes last.
    EXPECT_EQ(deliveredIdentifiers(), (std::vector<std::string>{"a", "c", "b"}))
        << "a request with a delivered identifier replaces it";
    // Unknown identifiers are ignored, and an empty list changes nothing.
    kelvara::removeDeliveredUserNotifications({"a", "b", "unknown"});
    EXPECT_EQ(deliveredIdentifiers(), std::vector<std::string>{"c"});
    kelvara::removeDeliveredUserNotifications({});
    EXPECT_EQ(deliveredIdentifiers(), std::vector<std::string>{"c"});
}

} // namespace
