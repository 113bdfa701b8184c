#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

namespace platform::runtime {

// Writes the text to the descriptor as far as the descriptor takes it by the deadline, never
// waiting past it for a reader that stopped reading (a full pipe): the number of bytes written,
// fewer than the text's on an error or once the deadline has passed. A pipe or a socket is
// written without waiting, with waits for room in between until the deadline; anything else (a
// regular file, a terminal) is written as any write writes it, no reader holding it back.
std::size_t writeWithin(int fd, std::string_view text,
                        std::chrono::steady_clock::time_point deadline);

} // namespace platform::runtime
