#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace platform::sim {

// Work a console command started and finishes later (a held key, a wait): the console reads
// its next line only when every piece has finished. Thread-safe.
class UnfinishedWork {
public:
    // Counts one more piece; the returned callback finishes it (once, from any thread).
    std::function<void()> begin();
    void waitUntilDone();
    bool done() const;

private:
    void finishOne();

    mutable std::mutex mutex_;
    std::condition_variable finished_;
    int count_ = 0;
};

} // namespace platform::sim
