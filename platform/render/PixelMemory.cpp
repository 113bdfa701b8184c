/*
 * Keeps at most one freed pixel block for reuse. take() swaps the kept block out under the mutex
 * and reuses it when it fits within a factor of two. giveBack() stores the newest block and frees
 * the one it displaces. The first giveBack() since the last free posts a single job on the main
 * executor, which frees whatever block is kept when it runs.
 */
#include "platform/render/PixelMemory.hpp"

#include "platform/runtime/MainExecutor.hpp"

#include <cstdlib>
#include <utility>

namespace platform::render {

PixelMemory& PixelMemory::shared() {
    static auto* memory = new PixelMemory();
    return *memory;
}

PixelMemory::Block PixelMemory::take(size_t bytes) {
    Block kept;
    {
        std::lock_guard lock(mutex_);
        kept = std::exchange(kept_, Block{});
    }
    // A kept block of 100 MB serves takes of 50 to 100 MB; a take of 49 MB or 101 MB frees it and
    // allocates afresh.
    if (kept.pixels && kept.bytes >= bytes && kept.bytes / 2 <= bytes) {
        return kept;
    }
    std::free(kept.pixels);
    auto* pixels = static_cast<unsigned char*>(std::malloc(bytes));
    return pixels ? Block{pixels, bytes} : Block{};
}

void PixelMemory::giveBack(Block block) {
    if (block.bytes > kMaxKeptBytes) {
        std::free(block.pixels);
        return;
    }
    bool queueFree;
    {
        std::lock_guard lock(mutex_);
        std::swap(block, kept_);
        // freeQueued_ stays set until freeKept() runs, so at most one free job waits at a time.
        queueFree = !std::exchange(freeQueued_, true);
    }
    std::free(block.pixels); // the block kept before, if any
    if (queueFree) {
        runtime::MainExecutor::shared().postAfterQueuedJobs([this] { freeKept(); });
    }
}

void PixelMemory::freeKept() {
    Block kept;
    {
        std::lock_guard lock(mutex_);
        kept = std::exchange(kept_, Block{});
        freeQueued_ = false;
    }
    std::free(kept.pixels);
}

size_t PixelMemory::keptBytes() const {
    std::lock_guard lock(mutex_);
    return kept_.bytes;
}

} // namespace platform::render
