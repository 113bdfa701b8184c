#pragma once

#include <sys/types.h>

namespace kelvara {

// A started program: its id, and a descriptor of the process (a pidfd), or -1 where the kernel
// gives none. The descriptor is made with the process, so it names this process alone before
// anyone can reap it (the kernel reaps at once when SIGCHLD is ignored): through it, its exit
// is never missed and a recycled id is never mistaken for it.
struct SpawnedProcess {
    pid_t pid = -1;
    int descriptor = -1;
};

// The descriptors a started program gets as its standard input, output and error.
struct StandardStreams {
    int input;
    int output;
    int error;
};

// Starts the program at `path` with the argument and environment vectors (each ending with a
// null) in a process group of its own, named by its id, with `streams` as its standard
// streams. It keeps the caller's signal mask, less the termination signals (blocked here only
// so that one thread takes them, `platform::runtime::Termination`), and ignored signals, as a
// program started by `posix_spawn` does. Answers 0, or the error number when it cannot be
// started (nothing is left running then).
int spawnProcess(const char* path, char* const argv[], char* const envp[], StandardStreams streams,
                 SpawnedProcess& spawned);

} // namespace kelvara
