#pragma once

#include "platform/notify/Notification.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "platform/reactive/Publisher.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::notify {

// Posts notifications by name to the observers registered for that name (and, when an
// observer names an object, only for that object).
//
// The default and workspace centres deliver synchronously on the posting thread. The
// distributed centre carries notifications from other processes: they arrive on the main
// thread, later than the post.
class NotificationCenter {
public:
    using Block = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();
    static NotificationCenter& distributedCenter();
    static NotificationCenter& workspaceCenter();

    explicit NotificationCenter(bool deliversOnMain);

    // Observes until the returned token is destroyed.
    [[nodiscard]] reactive::AnyCancellable addObserver(std::string name, const void* object,
                                                       Block block);
    void post(std::string name, const void* object = nullptr, std::any userInfo = {});
    void post(const Notification& notification);
    reactive::Publisher<Notification> publisher(std::string name, const void* object = nullptr);
    size_t observerCount(const std::string& name) const;

private:
    struct Observer {
        std::string name;
        const void* object;
        Block block;
        bool active = true;
    };
    void deliver(const Notification& notification) const;

    bool deliversOnMain_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Observer>> observers_;
};

} // namespace platform::notify
