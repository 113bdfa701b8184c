#pragma once

#include "platform/appkit/WindowController.hpp"
#include "platform/displays/DisplayTypes.hpp"

#include <memory>
#include <string>

namespace noctavo {

// Where each display's helper windows are filed: under the kind, a hyphen and the display ID
// ("shade-2"). The store belongs to the main thread and is keyed by ID, not owned by any
// Display, so a Display created anew for the same ID finds its predecessor's windows.
namespace WindowKind {
inline constexpr const char* gamma = "gamma";
inline constexpr const char* shade = "shade";
inline constexpr const char* osd = "osd";
} // namespace WindowKind

using WindowControllerPtr = std::shared_ptr<platform::appkit::WindowController>;

WindowControllerPtr windowController(platform::displays::DisplayID id, const char* kind);
// Stores the controller, or removes the key when there is none.
void setWindowController(platform::displays::DisplayID id, const char* kind,
                         WindowControllerPtr controller);
// Closes the stored controller's window, lets the controller go of it and removes the key.
void closeWindowController(platform::displays::DisplayID id, const char* kind);

} // namespace noctavo
