#include "platform/runtime/MainExecutor.hpp"

// Starts the main executor and leaves it once it has nothing more to do.
int main() {
    auto& executor = platform::runtime::MainExecutor::shared();
    executor.post([&executor] { executor.stop(); });
    executor.run();
    return 0;
}
