#pragma once

#include "platform/ui/Context.hpp"
#include "platform/ui/View.hpp"

namespace kelvara {

using platform::ui::View;

// A vertical scroll view without indicators whose content is exactly as wide as the space
// offered and at least as tall: short content sits centred, long content scrolls.
struct VScrollView {
    View content;

    View body(platform::ui::Context& context) const;
};

} // namespace kelvara
