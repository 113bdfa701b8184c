#pragma once

#include "platform/ui/Binding.hpp"
#include "platform/ui/View.hpp"

#include <functional>

namespace platform::ui {

enum class PopoverArrowEdge { top, bottom };

// The framework's popover: while `isPresented` is true, the content is shown in a small
// window of its own, attached to the anchor view's bounds with its arrow on the given edge
// of the popover (the top edge: the popover hangs below the anchor). A mouse-down anywhere
// outside the popover closes it and writes false back into the binding; that click goes no
// further. The popover's window closes when the binding turns false or the anchor leaves.
View popover(View anchor, Binding<bool> isPresented, PopoverArrowEdge arrowEdge,
             std::function<View()> content);

// The height of the popover's arrow, in points.
inline constexpr double kPopoverArrowHeight = 10;

} // namespace platform::ui
