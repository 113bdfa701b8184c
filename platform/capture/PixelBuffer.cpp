/*
 * Answers each per-plane query from the stored planes, giving null or zero for an index past the
 * end, so a caller may ask about any plane number; the lock calls only move a count.
 */
#include "platform/capture/PixelBuffer.hpp"

namespace platform::capture {

const uint8_t* PixelBuffer::baseAddressOfPlane(size_t plane) const {
    // An existing plane with no bytes also gives null, so a non-null result always has at least
    // one byte behind it.
    if (plane >= planes_.size() || planes_[plane].bytes.empty()) {
        return nullptr;
    }
    return planes_[plane].bytes.data();
}

size_t PixelBuffer::bytesPerRowOfPlane(size_t plane) const {
    return plane < planes_.size() ? planes_[plane].bytesPerRow : 0;
}

int PixelBuffer::heightOfPlane(size_t plane) const {
    return plane < planes_.size() ? planes_[plane].height : 0;
}

size_t PixelBuffer::dataSizeOfPlane(size_t plane) const {
    return plane < planes_.size() ? planes_[plane].bytes.size() : 0;
}

void PixelBuffer::lockBaseAddress() const {
    ++locks_;
}

void PixelBuffer::unlockBaseAddress() const {
    --locks_;
}

} // namespace platform::capture
