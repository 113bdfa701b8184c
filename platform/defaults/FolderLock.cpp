#include "platform/defaults/FolderLock.hpp"

#include "platform/defaults/StoreLog.hpp"
#include "platform/runtime/StepHook.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>

namespace platform::defaults {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kRetryEvery = 5ms;

} // namespace

FolderLock::FolderLock(const std::string& folder)
    : folder_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    const auto giveUp = Clock::now() + patience;
    while (folder_) {
        if (::flock(folder_.get(), LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            break; // a file system without locks
        }
        if (Clock::now() >= giveUp && runtime::StepHook<Step>::reach(Step::givingUp) == 0) {
            logStoreError("another program has held the settings folder " + folder + " for " +
                          std::to_string(patience.count()) + " ms; going on without the lock");
            return;
        }
        runtime::StepHook<Step>::reach(Step::busy);
        std::this_thread::sleep_for(kRetryEvery);
    }
}

} // namespace platform::defaults
