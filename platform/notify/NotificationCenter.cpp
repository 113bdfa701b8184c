/*
 * Keeps a locked list of shared observer records and hands out a token for each one. addObserver
 * appends a record, and the token's cancellation clears the record's flag and removes it. post
 * delivers at once, or queues a copy on the main executor for a centre built to deliver on main.
 * deliver collects the matching observers under the lock and calls them outside it, so a block may
 * add or cancel observers during a delivery.
 */
#include "platform/notify/NotificationCenter.hpp"

#include "platform/runtime/MainExecutor.hpp"

#include <algorithm>

namespace platform::notify {

NotificationCenter& NotificationCenter::defaultCenter() {
    // Allocated and never freed, so the centre is never destroyed, even at process exit.
    static auto* center = new NotificationCenter(false);
    return *center;
}

NotificationCenter& NotificationCenter::distributedCenter() {
    static auto* center = new NotificationCenter(true);
    return *center;
}

NotificationCenter& NotificationCenter::workspaceCenter() {
    static auto* center = new NotificationCenter(false);
    return *center;
}

NotificationCenter::NotificationCenter(bool deliversOnMain) : deliversOnMain_(deliversOnMain) {}

reactive::AnyCancellable NotificationCenter::addObserver(std::string name, const void* object,
                                                         Block block) {
    auto observer = std::make_shared<Observer>(Observer{std::move(name), object, std::move(block)});
    {
        std::lock_guard lock(mutex_);
        observers_.push_back(observer);
    }
    // The token captures this, so the centre must outlive it; clearing active under the lock keeps
    // a delivery already under way from calling the block.
    return reactive::AnyCancellable([this, observer] {
        std::lock_guard lock(mutex_);
        observer->active = false;
        std::erase(observers_, observer);
    });
}

void NotificationCenter::post(std::string name, const void* object, std::any userInfo) {
    post(Notification{std::move(name), object, std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
    if (deliversOnMain_) {
        // The task holds a copy of the notification and captures this, so the centre must still
        // exist when the main executor runs it.
        runtime::MainExecutor::shared().post([this, notification] { deliver(notification); });
    } else {
        deliver(notification);
    }
}

void NotificationCenter::deliver(const Notification& notification) const {
    std::vector<std::shared_ptr<Observer>> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& observer : observers_) {
            // An observer with a null object matches every poster of that name; one with an object
            // matches only that exact pointer.
            if (observer->name == notification.name &&
                (!observer->object || observer->object == notification.object)) {
                matching.push_back(observer);
            }
        }
    }
    for (const auto& observer : matching) {
        bool active;
        {
            std::lock_guard lock(mutex_);
            active = observer->active;
        }
        // Skips observers cancelled after the snapshot was taken, including by an earlier block in
        // this same delivery.
        if (active) {
            observer->block(notification);
        }
    }
}

reactive::Publisher<Notification> NotificationCenter::publisher(std::string name,
                                                                const void* object) {
    return reactive::Publisher<Notification>(
        [this, name, object](reactive::Publisher<Notification>::Sink sink) {
            // Each subscription registers its own observer with the sink as its block, and the
            // observer's token ends the subscription.
            return addObserver(name, object, std::move(sink));
        });
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(observers_.begin(), observers_.end(),
                                             [&](const auto& o) { return o->name == name; }));
}

} // namespace platform::notify
