#pragma once

#include "platform/ui/View.hpp"

#include <functional>

namespace kelvara {

using platform::ui::View;

// The pointer's hover for a control that ignores it while disabled: `changed` hears the
// pointer come (true) and go (false) only while `enabled`, and hears false once when the
// control turns disabled, so no hover look outlives it.
View hoverWhileEnabled(const View& view, bool enabled, std::function<void(bool)> changed);

} // namespace kelvara
