#pragma once

#include "platform/capture/PixelBuffer.hpp"

#include <cstddef>
#include <cstdint>

namespace noctavo {

// How bright a captured frame is: the mean of the first quarter of its luma values in storage
// order (the top quarter of the picture), 0 to 255. Only the picture's own samples count,
// never the padding at the end of a row. Not a number when there is nothing to measure
// (fewer than four pixels) or the luma plane holds fewer bytes than its rows need (logged);
// 0 when the frame has no luma plane at all. Any thread.
float averageLuminance(const platform::capture::PixelBuffer& buffer);

// The sum of `count` bytes.
uint64_t sumOfBytes(const uint8_t* bytes, size_t count);

} // namespace noctavo
