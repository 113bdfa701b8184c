#pragma once

#include "platform/appkit/Event.hpp"
#include "platform/appkit/Menu.hpp"

#include <memory>
#include <string>

namespace platform::appkit {

// Something that may answer an action message such as "hidePopover:" or "copy:". Windows,
// window delegates and the application delegate take part by deriving from it.
class ActionResponder {
public:
    virtual ~ActionResponder() = default;
    // Performs the action and returns true when this responder handles it.
    virtual bool tryToPerform(const std::string& action, const void* sender) = 0;
};

// Where an action without a target goes: the key window, then the key window's delegate,
// then the application delegate, then the application itself (which answers "terminate:").
// Returns whether someone performed it.
bool sendAction(const std::string& action, const void* sender);

// The application delegate's place in the chain (held weakly).
void setApplicationDelegateResponder(std::weak_ptr<ActionResponder> responder);

// Whether the key event matches the item's key equivalent: Command plus the item's
// character; an upper-case equivalent asks for Shift as well.
bool matchesKeyEquivalent(const MenuItem& item, const Event& event);
// Looks through the menu and its submenus for an item whose key equivalent matches a
// key-down event and performs it: its action function, else its selector through the
// chain. Returns whether an item matched.
bool performKeyEquivalent(const Menu& menu, const Event& event);
// Key-down events that reach the application are offered to the main menu's key
// equivalents. Installed once, at the first use of the application.
void installKeyEquivalentHandling();

} // namespace platform::appkit
