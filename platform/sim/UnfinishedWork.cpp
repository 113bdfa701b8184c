#include "platform/sim/UnfinishedWork.hpp"

#include <atomic>
#include <memory>

namespace platform::sim {

// Shared by every copy of a piece's callback: finishes on the first call or, failing that,
// when the last copy goes.
class UnfinishedWork::Piece {
public:
    explicit Piece(UnfinishedWork& owner) : owner_(owner) {}
    Piece(const Piece&) = delete;
    Piece& operator=(const Piece&) = delete;
    ~Piece() { finish(); }

    void finish() {
        if (!finished_.exchange(true)) {
            owner_.finishOne();
        }
    }

private:
    UnfinishedWork& owner_;
    std::atomic<bool> finished_{false};
};

std::function<void()> UnfinishedWork::begin() {
    {
        std::lock_guard lock(mutex_);
        ++count_;
    }
    return [piece = std::make_shared<Piece>(*this)] { piece->finish(); };
}

void UnfinishedWork::finishOne() {
    {
        std::lock_guard lock(mutex_);
        --count_;
    }
    finished_.notify_all();
}

void UnfinishedWork::waitUntilDone() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return count_ == 0; });
}

bool UnfinishedWork::done() const {
    std::lock_guard lock(mutex_);
    return count_ == 0;
}

} // namespace platform::sim
