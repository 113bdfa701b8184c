#pragma once

namespace kelvara {

// In-process notifications of the application frame (default centre, no object).
// Posted when the main screen may have changed: the screen parameters, the front
// application, the active space, or the panel's screen.
inline constexpr const char* kMainScreenChanged = "MainScreenChanged";
// Observed by the status-bar controller: hide or show the panel (debounced 10 ms).
inline constexpr const char* kClosePopover = "closePopover";
inline constexpr const char* kOpenPopover = "openPopover";

} // namespace kelvara
