#include "platform/sim/ConsoleOutput.hpp"

#include "platform/runtime/Termination.hpp"
#include "platform/runtime/WriteWithin.hpp"

#include <condition_variable>
#include <iostream>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <utility>

namespace platform::sim {

namespace {

// The descriptor a standard stream writes to; none for any other stream (a string stream,
// which never waits).
std::optional<int> descriptorOf(const std::ostream& out) {
    if (&out == &std::cout) {
        return STDOUT_FILENO;
    }
    if (&out == &std::cerr || &out == &std::clog) {
        return STDERR_FILENO;
    }
    return std::nullopt;
}

} // namespace

// Kept by the end's hook as long as the process lives; the stream only while the console does
// and the end has not begun. While `writing`, the stream is the reading thread's, the lock let
// go; the end writes only once no such write is under way.
struct ConsoleOutput::Shared {
    std::mutex mutex;
    std::condition_variable idle; // told when a write of the reading thread ends
    std::ostream* out;
    const std::optional<int> descriptor;
    std::optional<std::string> answer; // handed over, not written yet
    bool writing = false;

    explicit Shared(std::ostream& stream) : out(&stream), descriptor(descriptorOf(stream)) {}

    // On the reading thread, the lock held and the end not begun: writes the text with the
    // lock let go.
    void writeUnlocked(std::unique_lock<std::mutex>& lock, std::string_view text) {
        writing = true;
        std::ostream& stream = *out;
        lock.unlock();
        stream << text << std::flush;
        lock.lock();
        writing = false;
        idle.notify_all();
    }

    // At the start of the end: the answer still pending, written as far as the output takes it
    // by the end's deadline, once a write under way has ended (dropped if that write is still
    // stuck by then); nothing is written after it.
    void end() {
        const auto deadline =
            runtime::Termination::outputDeadline().value_or(std::chrono::steady_clock::now());
        std::unique_lock lock(mutex);
        if (idle.wait_until(lock, deadline, [this] { return !writing; }) && out && answer) {
            if (descriptor) {
                runtime::writeWithin(*descriptor, *answer, deadline);
            } else {
                *out << *answer << std::flush;
            }
        }
        out = nullptr;
        answer.reset();
    }
};

ConsoleOutput::ConsoleOutput(std::ostream& out) : shared_(std::make_shared<Shared>(out)) {
    runtime::Termination::onEndFirst([shared = shared_] { shared->end(); });
}

ConsoleOutput::~ConsoleOutput() {
    const std::lock_guard lock(shared_->mutex);
    shared_->out = nullptr;
}

void ConsoleOutput::handOver(std::string answer) {
    const std::lock_guard lock(shared_->mutex);
    shared_->answer = std::move(answer);
}

bool ConsoleOutput::writeAnswer() {
    std::unique_lock lock(shared_->mutex);
    if (!shared_->out) {
        return false;
    }
    if (auto answer = std::exchange(shared_->answer, std::nullopt)) {
        shared_->writeUnlocked(lock, *answer);
    }
    return true;
}

bool ConsoleOutput::write(std::string_view text) {
    std::unique_lock lock(shared_->mutex);
    if (!shared_->out) {
        return false;
    }
    shared_->writeUnlocked(lock, text);
    return true;
}

} // namespace platform::sim
