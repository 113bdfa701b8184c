/*
 * Wraps an ordinary button in a modifier that also registers a keyboard shortcut with the node's
 * host. Each update stores the latest action and the enabled state in one shared slot that the
 * node keeps, and registers the shortcut under the slot's address. The host's callback holds only
 * weak references to the slot and the node handle, so it does nothing once either is gone. When
 * the node disappears, the registration under that address is removed.
 */
#include "platform/ui/ShortcutButton.hpp"

#include "platform/ui/Controls.hpp"
#include "platform/ui/Modifier.hpp"
#include "platform/ui/Node.hpp"
#include "platform/ui/ViewHost.hpp"

#include <memory>

namespace platform::ui {

namespace {

// What the node keeps: the action of the latest value, shared with the host's entry so a
// newer value's action is the one run.
struct ShortcutSlot {
    std::function<void()> action;
    bool enabled = true;
};

class ShortcutButtonImpl final : public ModifierImpl {
public:
    ShortcutButtonImpl(View button, std::function<void()> action, KeyboardShortcut shortcut)
        : ModifierImpl(std::move(button)), action_(std::move(action)), shortcut_(shortcut) {}

    void update(Node& node, Updater& updater) const override {
        // The slot is made on the first update and reused after that, so its address stays the
        // same key and later registrations replace the earlier one.
        auto& slot = keptAs<std::shared_ptr<ShortcutSlot>>(node.data);
        if (!slot) {
            slot = std::make_shared<ShortcutSlot>();
        }
        slot->action = action_;
        slot->enabled = node.environment().isEnabled;
        const std::weak_ptr<ShortcutSlot> weak = slot;
        const auto alive = node.handle();
        node.host().setKeyboardShortcut(slot.get(), shortcut_, [weak, alive] {
            const auto current = weak.lock();
            // The callback returns false without acting when the node is gone, the slot is gone,
            // the button is disabled or there is no action.
            if (alive.expired() || !current || !current->enabled || !current->action) {
                return false;
            }
            current->action();
            return true;
        });
        ModifierImpl::update(node, updater);
    }
    void disappear(Node& node) const override {
        // The pointer form of any_cast yields null when the node holds no slot, for instance if
        // update never ran, so nothing is removed then.
        if (const auto* slot = std::any_cast<std::shared_ptr<ShortcutSlot>>(&node.data)) {
            node.host().removeKeyboardShortcut(slot->get());
        }
    }

private:
    std::function<void()> action_;
    KeyboardShortcut shortcut_;
};

} // namespace

View Button(View label, std::function<void()> action, KeyboardShortcut shortcut) {
    // The action is copied here rather than moved, because it is moved into the modifier on the
    // next line.
    View button = Button(std::move(label), action);
    return View(
        std::make_shared<const ShortcutButtonImpl>(std::move(button), std::move(action), shortcut));
}

} // namespace platform::ui
