#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace platform::runtime {

// File descriptors watched on behalf of the main run loop: when one is ready (readable, or
// writable when so asked), its handler runs on the main executor, and the descriptor is
// watched again only after the handler ran (so a handler that reads or writes sees each
// readiness once). An error or hang-up on the descriptor counts as ready. One watcher thread
// blocks in poll() while nothing is ready: an idle program stays idle.
class FileDescriptorSources {
public:
    using SourceId = std::uint64_t;
    enum class Readiness { readable, writable };

    static FileDescriptorSources& shared();

    // The descriptor stays owned by the caller; remove the source before closing it.
    SourceId add(int fd, std::function<void()> handler, Readiness readiness = Readiness::readable);
    // After this returns, the handler is not called again.
    void remove(SourceId id);
    size_t count() const;

private:
    FileDescriptorSources();
    struct Source {
        int fd;
        short events; // for poll()
        std::function<void()> handler;
        bool armed = true;
    };
    void watch();
    void wake() const;
    void fire(SourceId id);

    mutable std::mutex mutex_;
    std::map<SourceId, Source> sources_;
    SourceId next_ = 1;
    int wakeFd_ = -1;
    std::thread watcher_;
};

} // namespace platform::runtime
