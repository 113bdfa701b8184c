#pragma once

#include <functional>

namespace testsupport {

// Runs the body in a child process of its own, for a test of what a process does once in its
// life (a first use, a value read once, a record kept for good, a timer no test reaches). The
// test fails when the body does, with the body's failures as the child's message.
void inProcessOfItsOwn(const std::function<void()>& body);

} // namespace testsupport
