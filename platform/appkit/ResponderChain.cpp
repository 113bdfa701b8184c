/*
 * Routes action messages and key equivalents. sendAction walks a fixed chain: the application's
 * key window, that window's delegate, a weakly held application delegate, then the application
 * itself. performKeyEquivalent searches a menu tree for a matching item and runs it, either
 * directly or through sendAction. installKeyEquivalentHandling hooks both onto the application's
 * key-down events and passes unmatched ones to the key window.
 */
#include "platform/appkit/ResponderChain.hpp"

#include "platform/appkit/Application.hpp"
#include "platform/appkit/Window.hpp"
#include "platform/input/EventMonitors.hpp"
#include "platform/keyboard/KeyboardLayoutService.hpp"

#include <cctype>

namespace platform::appkit {

namespace {

std::weak_ptr<ActionResponder>& delegateResponder() {
    // Allocated once and never destroyed, so the slot stays usable even while other statics are
    // torn down at exit.
    static auto* responder = new std::weak_ptr<ActionResponder>;
    return *responder;
}

bool offer(ActionResponder* responder, const std::string& action, const void* sender) {
    // A null responder declines, and so does a window or delegate that does not derive from
    // ActionResponder, since dynamic_cast gives null for it.
    return responder && responder->tryToPerform(action, sender);
}

// Modifier bits that decide a key equivalent; device bits and others do not count.
constexpr uint64_t kEquivalentModifiers = input::modifier::shift | input::modifier::control |
                                          input::modifier::option | input::modifier::command;

} // namespace

bool sendAction(const std::string& action, const void* sender) {
    auto& application = Application::shared();
    if (auto key = application.keyWindow()) {
        if (offer(dynamic_cast<ActionResponder*>(key.get()), action, sender) ||
            offer(dynamic_cast<ActionResponder*>(key->delegate().get()), action, sender)) {
            return true;
        }
    }
    // The delegate is held weakly: once it is destroyed, lock gives null and the chain moves on.
    if (offer(delegateResponder().lock().get(), action, sender)) {
        return true;
    }
    if (action == "terminate:") {
        application.terminate();
        return true;
    }
    return false;
}

void setApplicationDelegateResponder(std::weak_ptr<ActionResponder> responder) {
    delegateResponder() = std::move(responder);
}

bool matchesKeyEquivalent(const MenuItem& item, const Event& event) {
    if (item.keyEquivalent.size() != 1 || event.type != EventType::keyDown) {
        return false;
    }
    const char wanted = item.keyEquivalent[0];
    const bool upper = std::isupper(static_cast<unsigned char>(wanted)) != 0;
    // Command is always required, whether or not the item's mask names it. The event's four
    // counted modifiers must equal this set exactly. Example: equivalent "N" with an empty mask
    // needs exactly Command+Shift, so Command+Shift+Option does not match.
    uint64_t required = item.keyEquivalentModifierMask | input::modifier::command;
    if (upper) {
        required |= input::modifier::shift;
    }
    if ((event.modifierFlags & kEquivalentModifiers) != required) {
        return false;
    }
    // The character is looked up with no modifiers, so Shift does not make it upper case. Both
    // sides are lowered before comparing, so "N" matches a typed "n".
    const auto typed = keyboard::KeyboardLayoutService::shared().character(event.keyCode, 0);
    return typed && typed->size() == 1 &&
           std::tolower(static_cast<unsigned char>((*typed)[0])) ==
               std::tolower(static_cast<unsigned char>(wanted));
}

bool performKeyEquivalent(const Menu& menu, const Event& event) {
    for (const auto& item : menu.items) {
        // Submenus are searched before their own item, depth first, and the first match in menu
        // order wins.
        if (item.submenu && performKeyEquivalent(*item.submenu, event)) {
            return true;
        }
        if (!matchesKeyEquivalent(item, event)) {
            continue;
        }
        if (item.action) {
            item.action();
        } else if (!item.selector.empty()) {
            sendAction(item.selector, &item);
        }
        // A matching item counts as handled even when it has neither an action nor a selector.
        return true;
    }
    return false;
}

void installKeyEquivalentHandling() {
    input::EventMonitors::shared().setApplicationHandler([](const input::InputEvent& event) {
        // Other event types are dropped by this handler.
        if (event.type != EventType::keyDown) {
            return;
        }
        if (auto menu = Application::shared().mainMenu()) {
            auto keep = menu; // an item may replace the main menu
            if (performKeyEquivalent(*keep, event)) {
                return;
            }
        }
        // What no key equivalent takes goes to the key window's first responder.
        if (auto window = Application::shared().keyWindow()) {
            window->sendEvent(event);
        }
    });
}

} // namespace platform::appkit
