#pragma once

#include "platform/ui/DrawingValues.hpp"

namespace kelvara {

// The starting colour moved `fraction` of the way towards `towards`: 0 gives the starting
// colour, 1 the other one.
platform::ui::Color blend(const platform::ui::Color& towards, const platform::ui::Color& from,
                          double fraction);

} // namespace kelvara
