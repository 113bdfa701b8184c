#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace platform::reactive {

// The token of one subscription: destroying it (or calling cancel) ends the subscription.
class AnyCancellable {
public:
    AnyCancellable() = default;
    explicit AnyCancellable(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    AnyCancellable(AnyCancellable&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    AnyCancellable& operator=(AnyCancellable&& other) noexcept;
    AnyCancellable(const AnyCancellable&) = delete;
    AnyCancellable& operator=(const AnyCancellable&) = delete;
    ~AnyCancellable() { cancel(); }

    void cancel();
    bool isActive() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

// A set of subscription tokens (the `observers` field of the library's classes): a
// subscription lives as long as its token is in the set.
class CancellableSet {
public:
    void insert(AnyCancellable token) { tokens_.push_back(std::move(token)); }
    void clear() { tokens_.clear(); }
    size_t size() const { return tokens_.size(); }
    bool empty() const { return tokens_.empty(); }

private:
    std::vector<AnyCancellable> tokens_;
};

} // namespace platform::reactive
