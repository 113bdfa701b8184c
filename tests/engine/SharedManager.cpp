#include "engine/DisplayManager.hpp"
#include "hotkeys/tavrel/HotKeyCenter.hpp"
#include "tests/support/BeforeTheTests.hpp"

namespace {

// The display manager and the hot-key centre live as long as the process, as in the program,
// with the hotkeys, monitors and timers they set up when they are made.
[[maybe_unused]] const bool made = testsupport::beforeTheTests([] {
    tavrel::HotKeyCenter::shared();
    noctavo::DisplayManager::shared();
});

} // namespace
