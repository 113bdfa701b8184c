#include "tests/support/BeforeTheTests.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace testsupport {

namespace {

std::vector<std::function<void()>>& registered() {
    static auto* work = new std::vector<std::function<void()>>;
    return *work;
}

} // namespace

bool beforeTheTests(std::function<void()> work) {
    registered().push_back(std::move(work));
    return true;
}

void runWorkBeforeTheTests() {
    // A test in a process of its own (a death test's child) starts as the program does.
    if (::testing::internal::InDeathTestChild()) {
        return;
    }
    for (const auto& work : registered()) {
        work();
    }
}

} // namespace testsupport
