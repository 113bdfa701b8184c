#include "platform/ui/KeyResponder.hpp"

#include "platform/runtime/MainExecutor.hpp"
#include "platform/ui/HostFirstResponder.hpp"
#include "platform/ui/Node.hpp"
#include "platform/ui/ViewHost.hpp"

#include <memory>
#include <utility>

namespace platform::ui {

namespace {

// What the node keeps: the handlers of the latest value, shared with the host's slot so a
// newer value's handlers are the ones called, and whether it was active at the last update.
struct Slot {
    KeyHandler handler;
    std::function<void()> taken;
    bool active = false;
};

class KeyResponderImpl final : public ViewImpl {
public:
    KeyResponderImpl(bool active, KeyHandler handler, std::function<void()> taken)
        : active_(active), handler_(std::move(handler)), taken_(std::move(taken)) {}

    void update(Node& node, Updater&) const override {
        auto& slot = keptAs<std::shared_ptr<Slot>>(node.data);
        if (!slot) {
            slot = std::make_shared<Slot>();
        }
        slot->handler = handler_;
        slot->taken = taken_;
        const bool wasActive = std::exchange(slot->active, active_);
        if (wasActive == active_) {
            return; // nothing to claim or give up: keys taken meanwhile stay where they went
        }
        const std::weak_ptr<Slot> weak = slot;
        const void* owner = slot.get();
        ViewHost* host = &node.host();
        const auto alive = node.handle();
        const bool active = active_;
        // After the current update, as a responder change is.
        runtime::MainExecutor::shared().post([weak, owner, host, alive, active] {
            if (alive.expired()) {
                return;
            }
            if (!active) {
                host->resignKeyResponder(owner);
                return;
            }
            host->setKeyResponder(
                owner,
                [weak](const input::InputEvent& event) {
                    if (auto slot = weak.lock(); slot && slot->handler) {
                        slot->handler(event);
                    }
                },
                [weak] {
                    if (auto slot = weak.lock(); slot && slot->taken) {
                        slot->taken();
                    }
                });
            makeHostFirstResponder(*host);
        });
    }
    Size sizeThatFits(Node&, ProposedSize proposal) const override {
        return proposal.replacingUnspecified({0, 0});
    }
    void place(Node& node, Rect frame) const override { node.setFrame(frame); }
    void draw(const Node&, DrawContext&) const override {}
    bool hitTest(Node&, Point, std::vector<Node*>&) const override { return false; }
    void disappear(Node& node) const override {
        if (const auto* slot = std::any_cast<std::shared_ptr<Slot>>(&node.data)) {
            node.host().resignKeyResponder(slot->get());
        }
    }

private:
    bool active_;
    KeyHandler handler_;
    std::function<void()> taken_;
};

} // namespace

View KeyResponder(bool active, KeyHandler handler, std::function<void()> taken) {
    return View(
        std::make_shared<const KeyResponderImpl>(active, std::move(handler), std::move(taken)));
}

} // namespace platform::ui
