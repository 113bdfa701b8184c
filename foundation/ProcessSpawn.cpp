#include "foundation/ProcessSpawn.hpp"

#include "platform/runtime/Termination.hpp"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <memory>
#include <sched.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvara {
namespace {

// The kernel's own form of a signal action, as far as it is read or set here: the handler
// comes first, and an action that is all zeros but the handler is that handler alone.
struct KernelSignalAction {
    void* handler;
    unsigned long rest[3];
};
constexpr unsigned long kernelSignalSetSize = 8; // 64 signals

// What the new process needs before it runs the program; `error` is its answer.
struct Plan {
    const char* path;
    char* const* argv;
    char* const* envp;
    StandardStreams streams;
    const sigset_t* programMask;
    int error = 0;
};

// The new process's steps up to the program run in memory it shares with the caller (who
// waits meanwhile), with every signal blocked: they make system calls only, never through
// anything that may keep state in that memory, and let no handler of the caller run.
#define KELVARA_UNINSTRUMENTED __attribute__((no_sanitize("address", "thread", "undefined")))

KELVARA_UNINSTRUMENTED void resetCaughtSignals() {
    for (int number = 1; number < NSIG; ++number) {
        KernelSignalAction action{};
        if (syscall(SYS_rt_sigaction, number, nullptr, &action, kernelSignalSetSize) == 0 &&
            action.handler != reinterpret_cast<void*>(SIG_DFL) &&
            action.handler != reinterpret_cast<void*>(SIG_IGN)) {
            const KernelSignalAction byDefault{reinterpret_cast<void*>(SIG_DFL), {}};
            syscall(SYS_rt_sigaction, number, &byDefault, nullptr, kernelSignalSetSize);
        }
    }
}

// False, with errno set, when a step fails.
KELVARA_UNINSTRUMENTED bool prepare(const Plan& plan) {
    resetCaughtSignals();
    if (syscall(SYS_rt_sigprocmask, SIG_SETMASK, plan.programMask, nullptr, kernelSignalSetSize) !=
            0 ||
        syscall(SYS_setpgid, 0, 0) != 0) {
        return false;
    }
    // The targets 0 to 2 may be among the sources: each source moves above them first (the
    // copies close as the program starts).
    int sources[] = {plan.streams.input, plan.streams.output, plan.streams.error};
    for (int& source : sources) {
        source = static_cast<int>(syscall(SYS_fcntl, source, F_DUPFD_CLOEXEC, 3));
        if (source < 0) {
            return false;
        }
    }
    for (int target = 0; target < 3; ++target) {
        if (syscall(SYS_dup3, sources[target], target, 0) != target) {
            return false;
        }
    }
    return true;
}

KELVARA_UNINSTRUMENTED int startProgram(void* argument) {
    auto& plan = *static_cast<Plan*>(argument);
    if (prepare(plan)) {
        syscall(SYS_execve, plan.path, plan.argv, plan.envp);
    }
    plan.error = errno;
    syscall(SYS_exit_group, 127);
    return 127;
}

} // namespace

int spawnProcess(const char* path, char* const argv[], char* const envp[], StandardStreams streams,
                 SpawnedProcess& spawned) {
    constexpr std::size_t stackSize = 32 * 1024;
    const auto stack = std::make_unique_for_overwrite<std::byte[]>(stackSize);
    sigset_t all, callerMask;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &callerMask);
    const sigset_t programMask = platform::runtime::Termination::withoutTakenSignals(callerMask);
    Plan plan{path, argv, envp, streams, &programMask};
    int descriptor = -1;
    // Shared memory and a caller that waits until the program runs: as posix_spawn starts one,
    // with the descriptor made at the same time.
    const pid_t pid = clone(startProgram, stack.get() + stackSize,
                            CLONE_VM | CLONE_VFORK | CLONE_PIDFD | SIGCHLD, &plan, &descriptor);
    const int cloneError = errno;
    pthread_sigmask(SIG_SETMASK, &callerMask, nullptr);
    if (pid < 0) {
        return cloneError;
    }
    if (plan.error != 0) { // it has ended: reap it
        siginfo_t ignored{};
        if (descriptor >= 0) {
            waitid(P_PIDFD, static_cast<id_t>(descriptor), &ignored, WEXITED);
            close(descriptor);
        } else {
            waitid(P_PID, static_cast<id_t>(pid), &ignored, WEXITED);
        }
        return plan.error;
    }
    spawned = {pid, descriptor};
    return 0;
}

} // namespace kelvara
