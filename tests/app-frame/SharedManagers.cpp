#include "hotkeys/kelvara/KeysManager.hpp"
#include "hotkeys/tavrel/HotKeyCenter.hpp"
#include "tests/support/BeforeTheTests.hpp"

namespace {

// The hot-key centre and the keys manager with its modifier monitors live as long as the
// process, as the program makes them at launch.
[[maybe_unused]] const bool made = testsupport::beforeTheTests([] {
    tavrel::HotKeyCenter::shared();
    kelvara::KeysManager::shared().initFlagsMonitor();
});

} // namespace
