#pragma once

#include "platform/reactive/Cancellable.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::reactive {

// The subscribers of one source. Sending copies the list first, so a subscriber may
// subscribe or cancel from inside its own delivery; a cancelled subscriber is never called
// again, even by a send already under way.
template <class T>
class SubscriberList {
public:
    using Sink = std::function<void(const T&)>;

    AnyCancellable add(Sink sink) {
        auto entry = std::make_shared<Entry>(std::move(sink));
        {
            std::lock_guard lock(state_->mutex);
            state_->entries.push_back(entry);
        }
        std::weak_ptr<State> weakState = state_;
        return AnyCancellable([weakState, entry] {
            entry->active = false;
            if (auto state = weakState.lock()) {
                std::lock_guard lock(state->mutex);
                std::erase(state->entries, entry);
            }
        });
    }

    void send(const T& value) const {
        std::vector<std::shared_ptr<Entry>> entries;
        {
            std::lock_guard lock(state_->mutex);
            entries = state_->entries;
        }
        for (const auto& entry : entries) {
            if (entry->active) {
                entry->sink(value);
            }
        }
    }

    size_t size() const {
        std::lock_guard lock(state_->mutex);
        return state_->entries.size();
    }

private:
    struct Entry {
        explicit Entry(Sink s) : sink(std::move(s)) {}
        Sink sink;
        std::atomic<bool> active{true};
    };
    struct State {
        std::mutex mutex;
        std::vector<std::shared_ptr<Entry>> entries;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace platform::reactive
