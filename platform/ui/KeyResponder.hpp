#pragma once

#include "platform/input/InputEvent.hpp"
#include "platform/ui/View.hpp"

#include <functional>

namespace platform::ui {

// A view without size or drawing that, while `active`, takes its host's key-downs: after the
// update that places (or activates) it, its hosting view is made its window's first
// responder and the handler becomes the host's key responder. It claims the keys only then:
// once another responder has taken them (and `taken` has run), later updates leave them where
// they are. Inactive, or leaving the tree, it gives up the key responder only when it holds it.
using KeyHandler = std::function<void(const input::InputEvent&)>;
View KeyResponder(bool active, KeyHandler handler, std::function<void()> taken = {});

} // namespace platform::ui
