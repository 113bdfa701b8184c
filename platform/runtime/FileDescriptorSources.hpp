#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace platform::runtime {

// File descriptors watched for reading on behalf of the main run loop: when one is readable,
// its handler runs on the main executor, and the descriptor is watched again only after the
// handler ran (so a handler that reads sees each readiness once). One watcher thread blocks in
// poll() while nothing is ready: an idle program stays idle.
class FileDescriptorSources {
public:
    using SourceId = std::uint64_t;

    static FileDescriptorSources& shared();

    // The descriptor stays owned by the caller; remove the source before closing it.
    SourceId add(int fd, std::function<void()> handler);
    // After this returns, the handler is not called again.
    void remove(SourceId id);
    size_t count() const;

private:
    FileDescriptorSources();
    struct Source {
        int fd;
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
