#pragma once

#include "platform/ui/KeyboardShortcut.hpp"
#include "platform/ui/View.hpp"

#include <functional>

namespace platform::ui {

// A button whose action also runs when its shortcut is pressed in the button's host, as long
// as the button is in the tree and enabled. Shortcuts come before the host's key responder,
// as menu key equivalents do.
View Button(View label, std::function<void()> action, KeyboardShortcut shortcut);

} // namespace platform::ui
