/*
 * A watcher thread polls every armed source's descriptor together with an eventfd that `add`,
 * `remove` and re-arming write to, so a changed set of sources ends the blocked poll and the set
 * is rebuilt on the next pass. When a descriptor reports any event, the watcher disarms it and
 * posts `fire` to the main executor. `fire` runs the handler outside the lock and re-arms the
 * source only if it still exists. The mutex guards `sources_` and `next_` between the watcher
 * thread and the callers.
 */
#include "platform/runtime/FileDescriptorSources.hpp"

#include "platform/runtime/MainExecutor.hpp"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace platform::runtime {

FileDescriptorSources& FileDescriptorSources::shared() {
    // Allocated and never freed, so the detached watcher, which uses this instance, never outlives
    // it.
    static auto* sources = new FileDescriptorSources;
    return *sources;
}

// The eventfd is non-blocking, so the watcher's draining read returns at once when nothing was
// written.
FileDescriptorSources::FileDescriptorSources() : wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    watcher_ = std::thread([this] { watch(); });
    watcher_.detach(); // lives as long as the process, like the shared instance
}

FileDescriptorSources::SourceId FileDescriptorSources::add(int fd, std::function<void()> handler,
                                                           Readiness readiness) {
    // Only one of POLLIN or POLLOUT is asked for; poll reports errors and hang-ups whatever is
    // asked, and those count as ready too.
    const short events = readiness == Readiness::writable ? POLLOUT : POLLIN;
    std::lock_guard lock(mutex_);
    const auto id = next_++;
    sources_.emplace(id, Source{fd, events, std::move(handler)});
    // Ends the watcher's blocked poll so that it rebuilds its set with the new descriptor.
    wake();
    return id;
}

void FileDescriptorSources::remove(SourceId id) {
    std::lock_guard lock(mutex_);
    sources_.erase(id);
    wake();
}

size_t FileDescriptorSources::count() const {
    std::lock_guard lock(mutex_);
    return sources_.size();
}

void FileDescriptorSources::wake() const {
    const std::uint64_t one = 1;
    // Adding to the eventfd's counter makes it readable; the result of the write is ignored.
    [[maybe_unused]] const auto written = write(wakeFd_, &one, sizeof one);
}

// Main thread: runs the handler unless the source was removed meanwhile, then re-arms it.
void FileDescriptorSources::fire(SourceId id) {
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        const auto found = sources_.find(id);
        if (found == sources_.end()) {
            return;
        }
        // The handler is copied so it runs outside the lock, where it may call `add` or `remove`
        // without deadlocking.
        handler = found->second.handler;
    }
    handler();
    std::lock_guard lock(mutex_);
    if (const auto found = sources_.find(id); found != sources_.end()) {
        found->second.armed = true;
        // Wakes the watcher so the re-armed descriptor is polled again.
        wake();
    }
}

void FileDescriptorSources::watch() {
    for (;;) {
        // Slot 0 is always the wake eventfd; `ids[0]` is a placeholder that keeps `ids` aligned
        // with `watched`.
        std::vector<pollfd> watched{{wakeFd_, POLLIN, 0}};
        std::vector<SourceId> ids{0};
        {
            std::lock_guard lock(mutex_);
            for (const auto& [id, source] : sources_) {
                if (source.armed) {
                    watched.push_back({source.fd, source.events, 0});
                    ids.push_back(id);
                }
            }
        }
        // Any poll failure other than an interruption ends the watcher thread for good.
        if (poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR) {
            return;
        }
        std::uint64_t drained = 0;
        // Drains the counter to zero so the eventfd is not readable again on the next poll.
        [[maybe_unused]] const auto read_ = read(wakeFd_, &drained, sizeof drained);
        std::lock_guard lock(mutex_);
        for (size_t i = 1; i < watched.size(); ++i) {
            const auto found = sources_.find(ids[i]);
            // A source removed during the poll is skipped. Disarming it keeps the next passes from
            // polling it until `fire` re-arms it.
            if (watched[i].revents != 0 && found != sources_.end() && found->second.armed) {
                found->second.armed = false;
                MainExecutor::shared().post([this, id = ids[i]] { fire(id); });
            }
        }
    }
}

} // namespace platform::runtime
