#include "platform/runtime/WriteWithin.hpp"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

namespace platform::runtime {

namespace {

// One write that does not wait for room (RWF_NOWAIT: EAGAIN instead), where the descriptor
// knows how; elsewhere an ordinary write.
ssize_t writeWithoutWaiting(int fd, std::string_view text) {
    iovec part{const_cast<char*>(text.data()), text.size()};
    const ssize_t wrote = ::pwritev2(fd, &part, 1, -1, RWF_NOWAIT);
    return wrote < 0 && errno == EOPNOTSUPP ? ::write(fd, text.data(), text.size()) : wrote;
}

// Whether the descriptor has room before the deadline.
bool writableBy(int fd, std::chrono::steady_clock::time_point deadline) {
    while (true) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd room{fd, POLLOUT, 0};
        const int ready = ::poll(&room, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (ready >= 0 || errno != EINTR) {
            return ready > 0;
        }
    }
}

} // namespace

std::size_t writeWithin(int fd, std::string_view text,
                        std::chrono::steady_clock::time_point deadline) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = writeWithoutWaiting(fd, text.substr(done));
        if (wrote > 0) {
            done += static_cast<std::size_t>(wrote);
        } else if (wrote == 0 ||
                   (errno != EINTR && (errno != EAGAIN || !writableBy(fd, deadline)))) {
            break;
        }
    }
    return done;
}

} // namespace platform::runtime
