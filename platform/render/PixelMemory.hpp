#pragma once

#include <cstddef>
#include <mutex>

namespace platform::render {

// The memory of pictures that are drawn whole, kept from one picture to the next: a block of
// tens of megabytes comes fresh from the kernel at every allocation, and faulting in its pages
// as the picture is drawn costs more than drawing it. The block of the last picture let go is
// kept, on these terms:
//  - one block at most, the one let go last, and none larger than kMaxKeptBytes;
//  - a picture takes the kept block when it needs at least half of it;
//  - a picture that needs more, or less than half, frees it first: a block far larger than
//    the pictures being drawn lasts no longer than the next picture;
//  - the kept block is freed once the main executor has no job queued, so a program at rest
//    holds no more than it did before the picture; a picture taken right after another, with
//    no pause for the queue between, still draws in its memory.
// Blocks may be given back on any thread.
class PixelMemory {
public:
    // A block the caller owns until it gives it back.
    struct Block {
        unsigned char* pixels = nullptr;
        size_t bytes = 0;
    };

    // The largest picture the desktop draws whole: 67108864 pixels of four bytes.
    static constexpr size_t kMaxKeptBytes = size_t{256} << 20;

    static PixelMemory& shared();

    // A block of at least `bytes` bytes, holding whatever it held (for a caller that writes
    // all of it before reading any); one with no pixels when memory cannot hold it.
    Block take(size_t bytes);
    // Keeps the block for a later take(), or frees it.
    void giveBack(Block block);

    // The bytes of the block kept now; 0 when none is.
    size_t keptBytes() const;

private:
    PixelMemory() = default;
    void freeKept();

    mutable std::mutex mutex_;
    Block kept_;
    bool freeQueued_ = false; // a job to free the kept block waits on the main executor
};

} // namespace platform::render
