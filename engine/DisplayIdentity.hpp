#pragma once

#include "engine/DisplayQueries.hpp"

#include <string>

namespace noctavo {

// The serial number under which an iPad used as a display (Sidecar) reports itself.
inline constexpr uint32_t kSidecarSerialNumber = 0x539;

// The name used when none is given: from the display's screen, else from its kind.
std::string defaultName(DisplayID id);
// The display's UUID string, or its ID in decimal when the window server gives none.
std::string displayUUID(DisplayID id);
// In a mirror set: the window server answers neither 0 nor -1. Asked afresh every time.
bool isInMirrorSet(DisplayID id);
// The screen of the active display that this one mirrors.
ScreenPtr findPrimaryMirrorScreen(DisplayID id);

} // namespace noctavo
