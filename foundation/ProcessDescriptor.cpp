#include "foundation/ProcessDescriptor.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace kelvara {
namespace {

constexpr unsigned groupScopeFlag = 1u << 2; // PIDFD_SIGNAL_PROCESS_GROUP

// The first version of the kernel's description of a process descriptor (PIDFD_GET_INFO).
struct DescriptorInfo {
    std::uint64_t mask;
    std::uint64_t cgroup;
    std::uint32_t ids[11];
    std::int32_t exitStatus;
};
static_assert(sizeof(DescriptorInfo) == 64);
constexpr unsigned long getInfo = _IOWR(0xFF, 11, DescriptorInfo);
constexpr std::uint64_t processShown = 1u << 0, exitShown = 1u << 3;

std::atomic<bool> olderKernel = false;

} // namespace

int signalThrough(int descriptor, int number, SignalScope scope) {
    if (scope == SignalScope::group && olderKernel) {
        return EINVAL;
    }
    const unsigned flags = scope == SignalScope::group ? groupScopeFlag : 0;
    return syscall(SYS_pidfd_send_signal, descriptor, number, nullptr, flags) == 0 ? 0 : errno;
}

std::optional<int> waitStatusOfReaped(int descriptor) {
    if (olderKernel) {
        return std::nullopt;
    }
    // The process counts as reaped a moment before its exit is kept: while the descriptor
    // still shows it, ask again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (;;) {
        DescriptorInfo info{};
        info.mask = exitShown;
        if (ioctl(descriptor, getInfo, &info) != 0) {
            return std::nullopt;
        }
        if (info.mask & exitShown) {
            return info.exitStatus;
        }
        if (!(info.mask & processShown) || std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

void answerAsAnOlderKernel(bool older) {
    olderKernel = older;
}

} // namespace kelvara
