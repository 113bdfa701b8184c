#pragma once

#include "platform/ui/Context.hpp"
#include "platform/ui/View.hpp"

namespace kelvara {

// The three round window buttons of a title bar, drawn at the top left of the status-bar
// panel: a red close button, whose cross fades in while the pointer rests on it and which
// hides the panel, and two inert gray dots. It never takes keyboard focus. The close
// button's id is "close".
struct Semaphore {
    bool xVisible = false; // the initial hover state

    platform::ui::View body(platform::ui::Context& context) const;
    bool operator==(const Semaphore&) const = default;

    static constexpr double kDotSize = 14;
};

} // namespace kelvara
