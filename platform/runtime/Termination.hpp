#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>

namespace platform::runtime {

// The moments of the process's end where a test makes something happen, for a StepHook.
enum class TerminationStep {
    // On the thread that takes the signals, once it has handed a first signal to the main run
    // loop, before it waits for the loop to begin the end: ETIMEDOUT has the grace period run
    // out now (the wait still answers whether the end has begun).
    WaitForTheLoop,
    // On that thread, once it has written the line that says the end waits, before it takes
    // the signals pending then with the first.
    SaidTheEndWaits,
    // On that thread, before it waits for the next signal: every signal that came before is
    // judged, after the line that says the end waits when that was written.
    WaitForASignal,
    // On that thread, when it leaves a later signal to the end under way.
    LeaveToTheEnd,
};

// How the process ends. End hooks run once: at a normal exit, or, after a termination signal
// (SIGTERM, SIGINT, SIGHUP, SIGQUIT) or a write to a closed pipe (SIGPIPE), on the main run
// loop between two jobs, with ordinary locking; the signal then takes its default course.
//
// One thread of its own takes the signals (sigwaitinfo) and hands them to the main run loop.
// The termination signals are blocked in the thread that installs, before it makes any other
// thread, so every thread made after it blocks them too and none can hold a signal back, for
// example in a call a sanitizer does not see. SIGPIPE stays open to the thread whose write
// failed, as do the others to a thread made before the install or one that unblocked them,
// and to the main thread while its run loop waits for work (so that a signal sent to that
// thread alone is not held): a handler there passes the signal on to the taking thread.
//
// Once the end has begun (its hooks run), it finishes, and the process then ends by the signal
// that began it: later signals wait for it. The run loop has `graceForTheLoop` to get to the
// first signal; signals meanwhile belong to the first and wait with it. When that time runs out
// before the end has begun (a stuck or busy main thread), one line on standard error says so;
// the signals that came before that line still wait with the first (a closed terminal sends
// two hang-ups at once, and nobody reads the line on a terminal that is gone), and only a
// signal sent after it ends the process at once, without its end, so that a stuck main thread
// can still be stopped. A signal whose handler another installed since (a crash restart's)
// goes to that handler, on the taking thread, as it would unblocked; one set to be ignored
// since is dropped.
class Termination {
public:
    // How long the run loop has to get to a first signal before the process says it is busy,
    // and a signal after that line ends it at once.
    static constexpr std::chrono::milliseconds graceForTheLoop{1500};
    // How long the end waits, all told, for output that nobody may be reading (a console's last
    // answer, the lines the end logs): what the output has not taken by then is dropped, and
    // the displays are restored and the settings saved all the same.
    static constexpr std::chrono::milliseconds graceForTheOutput{250};

    // Takes the signals; idempotent. Called before the process makes any thread.
    static void install();
    // Adds work for the end of the process, run in the order added, on the main thread.
    static void onEnd(std::function<void()> hook);
    // Adds work for the start of the end, before all that `onEnd` adds (the last added
    // first): what must be said before anything the end says, such as a console's last answer.
    static void onEndFirst(std::function<void()> hook);
    // Runs the end hooks now, unless they have run already.
    static void runEndHooks();
    // Once the end has begun, the moment its output is due by (`graceForTheOutput` after the
    // end began); nothing before.
    static std::optional<std::chrono::steady_clock::time_point> outputDeadline();
    // The mask less the signals taken here: what a program this process starts begins with,
    // so that they reach it as they reach any program.
    static sigset_t withoutTakenSignals(sigset_t mask);

    // For the span of a wait: the termination signals open to the calling thread, so that one
    // sent to it alone reaches it and is passed on. Only around a wait that a sanitizer sees.
    class OpenWhileWaiting {
    public:
        OpenWhileWaiting();
        ~OpenWhileWaiting();
        OpenWhileWaiting(const OpenWhileWaiting&) = delete;
        OpenWhileWaiting& operator=(const OpenWhileWaiting&) = delete;

    private:
        sigset_t before_;
    };
};

} // namespace platform::runtime
