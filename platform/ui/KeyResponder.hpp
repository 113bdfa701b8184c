#pragma once

#include "platform/input/InputEvent.hpp"
#include "platform/ui/View.hpp"

#include <functional>

namespace platform::ui {

// A view without size or drawing that, while `active`, takes its host's key-downs: after the
// update that places (or activates) it, its hosting view is made its window's first
// responder and the handler becomes the host's key responder. Inactive, or leaving the tree,
// it gives up the key responder only when it holds it.
using KeyHandler = std::function<void(const input::InputEvent&)>;
View KeyResponder(bool active, KeyHandler handler);

} // namespace platform::ui
