/*
 * Builds the modifiers behind View::onAppear, View::onDisappear and View::transition, each
 * wrapping a copy of the receiving view as its content. The appear modifier hooks each update of
 * its node and queues its action on the updater only while the node's `appeared` flag is unset.
 * The disappear modifier waits for its node's disappearance and hands its action to the host to
 * run after layout. The transition modifier only answers its own transition to whoever asks the
 * view for one. The appear and transition modifiers answer true to laysOutLike for any other
 * implementation.
 */
#include "platform/ui/Modifier.hpp"
#include "platform/ui/Transition.hpp"
#include "platform/ui/ViewHost.hpp"

namespace platform::ui {

namespace {

class AppearImpl final : public UpdateHookModifier {
public:
    AppearImpl(View content, std::function<void()> action)
        : UpdateHookModifier(std::move(content)), action_(std::move(action)) {}
    bool laysOutLike(const ViewImpl&) const override { return true; }

protected:
    // Sets the flag before queueing, so later updates of the same node queue nothing; a new node
    // starts with the flag unset and queues again.
    void beforeContent(Node& node, Updater& updater) const override {
        if (!node.appeared) {
            node.appeared = true;
            updater.queueAppear(action_);
        }
    }

private:
    std::function<void()> action_;
};

class DisappearImpl final : public ModifierImpl {
public:
    DisappearImpl(View content, std::function<void()> action)
        : ModifierImpl(std::move(content)), action_(std::move(action)) {}
    // The action is not run here; the host queues it to run after layout.
    void disappear(Node& node) const override { node.host().queueAfterLayout(action_); }

private:
    std::function<void()> action_;
};

class TransitionImpl final : public ModifierImpl {
public:
    TransitionImpl(View content, Transition transition)
        : ModifierImpl(std::move(content)), transition_(std::move(transition)) {}
    bool laysOutLike(const ViewImpl&) const override { return true; }
    const Transition* transition() const override { return &transition_; }

private:
    Transition transition_;
};

} // namespace

// Each of these three wraps `*this` as the content, so modifiers stack outward in the order they
// are called.
View View::onAppear(std::function<void()> action) const {
    return View(std::make_shared<const AppearImpl>(*this, std::move(action)));
}
View View::onDisappear(std::function<void()> action) const {
    return View(std::make_shared<const DisappearImpl>(*this, std::move(action)));
}
View View::transition(const Transition& transition) const {
    return View(std::make_shared<const TransitionImpl>(*this, transition));
}

} // namespace platform::ui
