#include "tests/support/BeforeTheTests.hpp"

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
    for (const auto& work : registered()) {
        work();
    }
}

} // namespace testsupport
