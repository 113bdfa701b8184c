#pragma once

#include <optional>

namespace kelvara {

// Operations through a process descriptor (a pidfd). The descriptor keeps naming its process
// after the process is gone, and never names the next process given the same id.

// What a signal sent through a descriptor reaches: the process, or every process in the group
// its id names (also once the process itself is gone).
enum class SignalScope { process, group };

// Sends the signal (0: only checks whether there is anything to reach). Answers 0; ESRCH when
// there is nothing to reach; EINVAL where the kernel cannot reach a group this way (before
// Linux 6.9); or another error number.
int signalThrough(int descriptor, int number, SignalScope scope);

// The wait status (as `waitpid` gives it) of an ended process that was reaped, but not by this
// call's caller: by the kernel, at once, when SIGCHLD is ignored, or by a waiter of any child.
// The kernel keeps it with the descriptor from Linux 6.15 on; none before. For a process that
// is not reaped yet it waits up to a second, then answers none.
std::optional<int> waitStatusOfReaped(int descriptor);

// While set, the two calls above answer as a kernel before Linux 6.9 does: EINVAL for a group,
// and no kept exit. So a test on a newer kernel can take the paths that older ones leave to
// the launcher.
void answerAsAnOlderKernel(bool older);

} // namespace kelvara
