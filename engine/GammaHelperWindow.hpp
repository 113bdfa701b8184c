#pragma once

#include "engine/DisplayQueries.hpp"

namespace noctavo {

// Shows, or redraws, the display's gamma helper window: a transparent window at the
// screen-saver level on the display's screen (else on the screen it mirrors) whose dot
// alternates between invisible and faint at every call, so the window server composites the
// display again after a table write. Without either screen nothing happens.
void refreshGammaWindow(DisplayID id, const ScreenPtr& primaryMirrorScreen);

} // namespace noctavo
