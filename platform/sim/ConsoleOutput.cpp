#include "platform/sim/ConsoleOutput.hpp"

#include "platform/runtime/Termination.hpp"

#include <mutex>
#include <optional>
#include <ostream>
#include <utility>

namespace platform::sim {

// Kept by the end's hook as long as the process lives; the stream only while the console does
// and the end has not begun.
struct ConsoleOutput::Shared {
    std::mutex mutex;
    std::ostream* out;
    std::optional<std::string> answer; // handed over, not written yet

    explicit Shared(std::ostream& stream) : out(&stream) {}

    // Under the lock.
    void writeAnswer() {
        if (answer) {
            *out << *answer << std::flush;
            answer.reset();
        }
    }
};

ConsoleOutput::ConsoleOutput(std::ostream& out) : shared_(std::make_shared<Shared>(out)) {
    runtime::Termination::onEndFirst([shared = shared_] {
        const std::lock_guard lock(shared->mutex);
        if (shared->out) {
            shared->writeAnswer();
            shared->out = nullptr;
        }
    });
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
    const std::lock_guard lock(shared_->mutex);
    if (!shared_->out) {
        return false;
    }
    shared_->writeAnswer();
    return true;
}

bool ConsoleOutput::write(std::string_view text) {
    const std::lock_guard lock(shared_->mutex);
    if (!shared_->out) {
        return false;
    }
    *shared_->out << text << std::flush;
    return true;
}

} // namespace platform::sim
