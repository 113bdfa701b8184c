#pragma once

#include "engine/DisplayManager.hpp"

#include <memory>

namespace noctavo {

// The shared display manager as an object views can observe and hold. The manager lives for
// the whole process, so the handle owns nothing.
std::shared_ptr<DisplayManager> sharedDisplayManager();

} // namespace noctavo
