#include "hotkeys/tavrel/HotKeyCenter.hpp"
#include "tests/support/BeforeTheTests.hpp"

namespace {

// The hot-key centre lives as long as the process, as in the program, with the monitors it
// installs when it is made.
[[maybe_unused]] const bool made =
    testsupport::beforeTheTests([] { tavrel::HotKeyCenter::shared(); });

} // namespace
