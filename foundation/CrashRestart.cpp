#include "foundation/CrashRestart.hpp"

#include "platform/runtime/Termination.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

namespace kelvara {
namespace {

constexpr std::array fatalSignals{SIGABRT, SIGILL,  SIGSEGV, SIGFPE,
                                  SIGBUS,  SIGPIPE, SIGTRAP, SIGHUP};

// Enough for a time in its shortest round-trip form and the separator.
constexpr size_t timeRoom = 40;
// Only the latest times can be recent, as times are only ever appended.
constexpr size_t keptTimes = 16;

size_t countRecent(const double* times, size_t count, double now) {
    return static_cast<size_t>(std::count_if(
        times, times + count, [now](double t) { return now - t < restartRecord::window; }));
}

bool startsWithPrefix(const std::string& text) {
    return text.rfind(restartRecord::prefix, 0) == 0;
}

std::vector<std::string> pieces(const std::string& text, char separator) {
    std::vector<std::string> result;
    size_t start = 0;
    while (start <= text.size()) {
        const auto end = std::min(text.find(separator, start), text.size());
        if (end > start) {
            result.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return result;
}

// Everything the handler needs, made when the handlers are installed: the handler must not
// allocate or lock. Never freed.
struct Prepared {
    Prepared() = default;
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    ~Prepared() {
        delete[] executable;
        delete[] argument;
    }

    bool malformed = false;
    bool relaunch = false;
    char* executable = nullptr;
    char* argument = nullptr; // the record so far, with room for one more time
    size_t baseLength = 0;
    std::array<double, keptTimes> times{};
    size_t timeCount = 0;
    sigset_t mask{}; // what the relaunched program begins with blocked
};

// Published whole before a handler reads it, on whichever thread the handler runs.
std::atomic<Prepared*> prepared = nullptr;

char* copyWithRoom(const std::string& text, size_t room) {
    char* buffer = new char[text.size() + room + 1];
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

// What this thread blocks, less the signals taken for the process's end (blocked here only so
// that one thread takes them) and the crash signals: a handler runs with its signal blocked,
// wherever the signal was taken, and the blocked set survives execv. The new program can then
// end and crash as any program, and catch the same crash again.
sigset_t relaunchMask() {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    mask = platform::runtime::Termination::withoutTakenSignals(mask);
    for (int signal : fatalSignals) {
        sigdelset(&mask, signal);
    }
    return mask;
}

Prepared* prepare(const std::string& executable, const std::vector<std::string>& arguments) {
    auto* state = new Prepared;
    state->mask = relaunchMask();
    state->executable = copyWithRoom(executable, 0);
    const auto count = arguments.size();
    state->malformed =
        (count != 1 && count != 2) || (count == 2 && !startsWithPrefix(arguments[1]));
    state->relaunch = count == 2;
    const std::string base =
        state->relaunch && !state->malformed ? arguments[1] : restartRecord::prefix;
    state->argument = copyWithRoom(base, timeRoom);
    state->baseLength = base.size();
    if (state->relaunch && !state->malformed) {
        const auto all = restartRecord::times(arguments[1]);
        const auto first = all.size() > keptTimes ? all.end() - keptTimes : all.begin();
        state->timeCount = static_cast<size_t>(std::distance(first, all.end()));
        std::copy(first, all.end(), state->times.begin());
    }
    return state;
}

std::vector<std::string> ownCommandLine() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return pieces(all, '\0');
}

std::string ownExecutable() {
    std::array<char, 4096> path{};
    const auto length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    return length > 0 ? std::string(path.data(), static_cast<size_t>(length)) : std::string();
}

double secondsSince1970() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Async-signal-safe: clock_gettime, sigprocmask, execv and _exit only; to_chars neither
// allocates nor locks.
[[noreturn]] void relaunch(const Prepared& state) {
    if (state.malformed) {
        _exit(1);
    }
    const double now = secondsSince1970();
    if (countRecent(state.times.data(), state.timeCount, now) > restartRecord::allowedRecent) {
        _exit(1);
    }
    char* end = state.argument + state.baseLength;
    if (state.relaunch) {
        *end++ = ':';
    }
    end = std::to_chars(end, state.argument + state.baseLength + timeRoom, now).ptr;
    *end = '\0';
    sigprocmask(SIG_SETMASK, &state.mask, nullptr);
    char* const argv[] = {state.executable, state.argument, nullptr};
    ::execv(state.executable, argv);
    _exit(1); // the relaunch failed: the crash is not hidden behind a clean exit
}

void onSignal(int) {
    relaunch(*prepared.load());
}

void onTerminate() {
    relaunch(*prepared.load());
}

} // namespace

std::vector<double> restartRecord::times(const std::string& argument) {
    const auto parts = pieces(argument, '=');
    std::vector<double> result;
    if (parts.size() < 2) {
        return result;
    }
    for (const auto& piece : pieces(parts[1], ':')) {
        double value = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (error == std::errc() && end == piece.data() + piece.size()) {
            result.push_back(value);
        }
    }
    return result;
}

std::optional<std::string> restartRecord::nextArgument(const std::vector<std::string>& arguments,
                                                       double now) {
    const std::unique_ptr<Prepared> state(prepare("", arguments));
    if (state->malformed ||
        countRecent(state->times.data(), state->timeCount, now) > restartRecord::allowedRecent) {
        return std::nullopt;
    }
    std::array<char, timeRoom> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), now).ptr;
    const std::string base(state->argument, state->baseLength);
    return base + (state->relaunch ? ":" : "") + std::string(text.data(), end);
}

void restartOnCrash() {
    restartOnCrash(ownExecutable(), ownCommandLine());
}

void restartOnCrash(const std::string& executable, const std::vector<std::string>& arguments) {
    const std::unique_ptr<Prepared> earlier(prepared.exchange(prepare(executable, arguments)));
    std::set_terminate(onTerminate);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : fatalSignals) {
        sigaction(signal, &action, nullptr);
    }
}

void restart() {
    if (prepared.load() == nullptr) {
        prepared = prepare(ownExecutable(), ownCommandLine());
    }
    relaunch(*prepared.load());
}

} // namespace kelvara
