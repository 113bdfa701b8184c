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
using Hook = runtime::StepHook<FolderLock::Step>;

constexpr auto kRetryEvery = 5ms;

} // namespace

// The lock is tried at least once, however late: a deadline that passed before costs no wait,
// not the lock where it is free.
FolderLock::FolderLock(const std::string& folder, Deadline& giveUp)
    : folder_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    while (folder_) {
        if (::flock(folder_.get(), LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            break; // a file system without locks
        }
        if (giveUp.passed() && Hook::reach(Step::givingUp) == 0) {
            logStoreError("another program has held the settings folder " + folder +
                          " for as long as this program waits (" +
                          std::to_string(patience.count()) +
                          " ms for a save, or for all of its saves at its end); going on "
                          "without the lock");
            return;
        }
        if (Hook::reach(Step::busy) != 0) {
            giveUp.passNow();
        }
        std::this_thread::sleep_for(kRetryEvery);
    }
}

} // namespace platform::defaults
