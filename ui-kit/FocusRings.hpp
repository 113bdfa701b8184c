#pragma once

namespace kelvara {

// Buttons and segmented controls never draw a focus ring anywhere in the process: their
// focus-ring accessors answer "none" and ignore what callers set. In force from the start
// of any process that links the kit; calling it again changes nothing.
void removeFocusRings();

} // namespace kelvara
