/*
 * Tests how a window picks its first responder. A view becomes it only if it is in the window's
 * view tree and accepts. The current one may refuse to resign and so keep the role. Key-down
 * events sent to the window reach only the first responder. KeyView fixes both answers at
 * construction and records the key codes it receives.
 */
#include "platform/appkit/Window.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using namespace platform::appkit;

// A view that may accept first responder and may refuse to let go; it records its keys.
class KeyView : public View {
public:
    KeyView(bool accepts, bool resigns) : accepts_(accepts), resigns_(resigns) {}
    bool acceptsFirstResponder() const override { return accepts_; }
    bool resignFirstResponder() override { return resigns_; }
    void keyDown(const Event& event) override { codes.push_back(event.keyCode); }
    std::vector<uint16_t> codes;

private:
    bool accepts_;
    bool resigns_;
};

Event keyDownOf(uint16_t code) {
    Event e;
    e.type = EventType::keyDown;
    e.keyCode = code;
    return e;
}

// content is a plain View set as the window's content, so refusing and accepting lie in its tree
// and elsewhere does not.
TEST(FirstResponder, OnlyAnAcceptingViewOfTheWindowBecomesIt) {
    auto window = std::make_shared<Window>();
    auto content = std::make_shared<View>();
    window->setContentView(content);
    auto refusing = std::make_shared<KeyView>(false, true);
    auto accepting = std::make_shared<KeyView>(true, true);
    auto elsewhere = std::make_shared<KeyView>(true, true);
    content->addSubview(refusing);
    content->addSubview(accepting);
    EXPECT_FALSE(window->makeFirstResponder(refusing));
    EXPECT_FALSE(window->makeFirstResponder(elsewhere)) << "not in this window";
    EXPECT_TRUE(window->makeFirstResponder(accepting));
    window->sendEvent(keyDownOf(11));
    EXPECT_EQ(accepting->codes, (std::vector<uint16_t>{11}));
    // nullptr clears the first responder, and the call succeeds.
    EXPECT_TRUE(window->makeFirstResponder(nullptr));
    window->sendEvent(keyDownOf(12));
    EXPECT_EQ(accepting->codes.size(), 1u) << "no responder: nobody gets the key";
}

TEST(FirstResponder, AResponderThatWillNotResignKeepsIt) {
    auto window = std::make_shared<Window>();
    auto content = std::make_shared<View>();
    window->setContentView(content);
    auto stubborn = std::make_shared<KeyView>(true, false);
    auto other = std::make_shared<KeyView>(true, true);
    content->addSubview(stubborn);
    content->addSubview(other);
    ASSERT_TRUE(window->makeFirstResponder(stubborn));
    // other accepts, but stubborn's resignFirstResponder answers false, so the change fails.
    EXPECT_FALSE(window->makeFirstResponder(other));
    EXPECT_EQ(window->firstResponder(), stubborn);
}

} // namespace
