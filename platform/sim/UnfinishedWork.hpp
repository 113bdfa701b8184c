#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace platform::sim {

// Work a console command started and finishes later (a held key, a wait): the console reads
// its next line only when every piece has finished. Thread-safe.
class UnfinishedWork {
public:
    // Counts one more piece; the returned callback finishes it (once, from any thread). A
    // piece whose callback is dropped uncalled (its command refused its arguments after
    // asking for it, or the work was abandoned) finishes then, so the console never waits
    // for work that cannot come.
    std::function<void()> begin();
    void waitUntilDone();
    bool done() const;

private:
    class Piece;
    void finishOne();

    mutable std::mutex mutex_;
    std::condition_variable finished_;
    int count_ = 0;
};

} // namespace platform::sim
