#pragma once

#include <functional>

namespace testsupport {

// Work done once before the first test, once the simulated desktop is installed: the objects
// that live as long as the process and that the program makes at launch are made up front,
// so that no single test is charged with what they install. Registered at static
// initialisation, as in `const bool made = testsupport::beforeTheTests([] { ... });`.
bool beforeTheTests(std::function<void()> work);
// Runs the work registered so far (the test environment calls it); not in a test's process of
// its own, which starts as the program does.
void runWorkBeforeTheTests();

} // namespace testsupport
