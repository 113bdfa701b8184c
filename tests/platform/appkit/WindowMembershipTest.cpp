/*
 * Checks when a view is told, through viewDidMoveToWindow, that its window changed. RecordingView
 * appends its name and the window number, or none, to a list the fixture owns. The tests add,
 * remove and move views between two fresh windows and compare that list. Each change of window is
 * told once, outer views before inner ones, and moves within one window are told nothing.
 */
#include "platform/appkit/Window.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace platform::appkit;

// A view that writes down, in one shared list, each window it was told it moved to.
class RecordingView : public View {
public:
    // Keeps a reference to the log, so the fixture's log must outlive every view.
    RecordingView(std::string name, std::vector<std::string>& log)
        : name_(std::move(name)), log_(log) {}
    void viewDidMoveToWindow() override {
        auto w = window();
        log_.push_back(name_ + (w ? ":" + std::to_string(w->windowNumber()) : ":none"));
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

struct Membership : ::testing::Test {
    std::shared_ptr<RecordingView> make(const std::string& name) {
        return std::make_shared<RecordingView>(name, log);
    }
    // Builds the suffix a view logs when it is told it moved into w.
    std::string in(const WindowPtr& w) const { return ":" + std::to_string(w->windowNumber()); }

    std::vector<std::string> log;
    WindowPtr first = std::make_shared<Window>();
    WindowPtr second = std::make_shared<Window>();
};

TEST_F(Membership, AContentViewKnowsItsWindowBeforeTheWindowIsShown) {
    auto content = make("content");
    first->setContentView(content);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(content->window(), first);
    EXPECT_EQ(log, (std::vector<std::string>{"content" + in(first)}));

    auto below = make("below");
    first->contentView()->addSubview(below);
    EXPECT_EQ(below->window(), first) << "a view added under a view in a window is in it";
}

// A new window already has a content view, so a view added to it is in the window at once.
TEST_F(Membership, AViewOfTheFirstContentViewIsInTheWindowToo) {
    auto below = make("below");
    first->contentView()->addSubview(below);
    EXPECT_EQ(below->window(), first);
    EXPECT_EQ(log, (std::vector<std::string>{"below" + in(first)}));
}

TEST_F(Membership, ATreeAddedToAWindowTellsEveryViewOuterFirst) {
    auto outer = make("outer");
    auto inner = make("inner");
    outer->addSubview(inner);
    EXPECT_TRUE(log.empty()) << "a tree in no window moves nowhere";
    first->setContentView(outer);
    EXPECT_EQ(log, (std::vector<std::string>{"outer" + in(first), "inner" + in(first)}));
}

TEST_F(Membership, RemovalAndReplacementTellTheViewsTheyLeft) {
    auto content = make("content");
    auto inner = make("inner");
    content->addSubview(inner);
    first->setContentView(content);
    log.clear();

    inner->removeFromSuperview();
    EXPECT_EQ(inner->window(), nullptr);
    // A second removal finds no superview and logs nothing.
    inner->removeFromSuperview();
    EXPECT_EQ(log, (std::vector<std::string>{"inner:none"})) << "told once";

    content->addSubview(inner);
    log.clear();
    // Replacing the content view tells the old tree, outer view first, before it tells the new
    // view.
    first->setContentView(make("next"));
    EXPECT_EQ(content->window(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"content:none", "inner:none", "next" + in(first)}));
}

TEST_F(Membership, AMoveToAnotherWindowIsOneChange) {
    auto view = make("view");
    first->contentView()->addSubview(view);
    // Adding the view to another window's view takes it out of the first, with no none entry
    // between the two windows.
    second->contentView()->addSubview(view);
    EXPECT_EQ(view->window(), second);
    EXPECT_EQ(log, (std::vector<std::string>{"view" + in(first), "view" + in(second)}));
    EXPECT_TRUE(first->contentView()->subviews().empty());

    log.clear();
    second->contentView()->addSubview(view);
    EXPECT_TRUE(log.empty()) << "moving within one window is no move to a window";
}

TEST_F(Membership, AViewAddedWhileItsParentIsToldIsToldOnce) {
    auto late = make("late");
    // Adds its child from inside its own notification, and the child is still told once rather
    // than again by the walk that is telling the parent.
    struct Adopting : View {
        std::shared_ptr<View> child;
        void viewDidMoveToWindow() override {
            if (window() && child) {
                addSubview(child);
            }
        }
    };
    auto parent = std::make_shared<Adopting>();
    parent->child = late;
    first->setContentView(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"late" + in(first)}));
}

TEST_F(Membership, AWindowGoneLeavesItsViewsInNone) {
    auto content = make("content");
    first->setContentView(content);
    // After the test's reference to the window is dropped, the content view reports no window.
    first.reset();
    EXPECT_EQ(content->window(), nullptr);
}

TEST_F(Membership, AViewOnlyItsSuperviewHoldsIsToldAsItGoes) {
    first->contentView()->addSubview(make("held by its superview alone"));
    log.clear();
    // Only the superview holds this view, yet its removal is still logged, so the view lives until
    // it has been told.
    first->contentView()->subviews().front()->removeFromSuperview();
    EXPECT_TRUE(first->contentView()->subviews().empty());
    EXPECT_EQ(log, (std::vector<std::string>{"held by its superview alone:none"}));
}

} // namespace
