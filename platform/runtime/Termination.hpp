#pragma once

#include <functional>

namespace platform::runtime {

// How the process ends. End hooks run once: at a normal exit, or, after a termination signal
// (SIGTERM, SIGINT, SIGHUP, SIGQUIT) or a write to a closed pipe (SIGPIPE), on the main run
// loop between two jobs, with ordinary locking; the signal then takes its default course.
//
// The signal handler itself only writes the signal's number to a pipe (the one thing it can
// do safely on whatever thread the signal lands); a watcher thread hands it to the main run
// loop. A second termination signal that arrives before the run loop got to the first ends
// the process at once, so a stuck main thread can still be stopped.
class Termination {
public:
    // Takes the signals; idempotent.
    static void install();
    // Adds work for the end of the process, run in the order added, on the main thread.
    static void onEnd(std::function<void()> hook);
    // Runs the end hooks now, unless they have run already.
    static void runEndHooks();
};

} // namespace platform::runtime
