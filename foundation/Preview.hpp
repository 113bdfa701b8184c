#pragma once

namespace kelvara {

// True when the process runs inside the development environment's interface-preview host
// ("XCODE_RUNNING_FOR_PREVIEWS" is "1"). Read once, at first use; safe from any thread.
bool isPreview();

} // namespace kelvara
