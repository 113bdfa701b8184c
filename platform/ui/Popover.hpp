#pragma once

#include "platform/ui/Binding.hpp"
#include "platform/ui/View.hpp"

#include <functional>

namespace platform::ui {

enum class PopoverArrowEdge { top, bottom };

// The framework's popover: while `isPresented` is true, the content is shown in a small
// window of its own, attached to the anchor view's bounds with its arrow on the given edge
// of the popover (the top edge: the popover hangs below the anchor). It stays inside the
// visible frame of the anchor's screen: where it does not fit on that side it opens on the
// other, with its arrow there, and where it fits on neither it is moved as little as it takes
// (the arrow stays over the anchor's middle as far as the edge reaches). A mouse-down anywhere
// outside the popover closes it and writes false back into the binding; that click goes no
// further. The popover's window closes when the binding turns false or the anchor leaves.
View popover(View anchor, Binding<bool> isPresented, PopoverArrowEdge arrowEdge,
             std::function<View()> content);

// The height of the popover's arrow, in points.
inline constexpr double kPopoverArrowHeight = 10;

} // namespace platform::ui
