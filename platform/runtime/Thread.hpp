#pragma once

namespace platform::runtime {

// True on the process's main thread, the one that runs the main executor.
bool isMainThread();

} // namespace platform::runtime
