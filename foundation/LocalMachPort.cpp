/*
 * Wraps the platform's message ports in a channel addressed by name. make() builds the object and
 * registers a termination observer that holds it. listen() installs a listener whose callback
 * forwards each message to the current handler. send() and sendAndReceive() both go through
 * deliver(), which connects to the name afresh for every message. mutex_ guards the handler and
 * the listener, while creation_ guards only the connecting.
 */
#include "foundation/LocalMachPort.hpp"

#include "foundation/Logger.hpp"
#include "platform/appkit/Application.hpp"
#include "platform/notify/NotificationCenter.hpp"

#include <random>
#include <vector>

namespace kelvara {
namespace {

// The termination observers hold their ports for the life of the process.
std::vector<platform::reactive::AnyCancellable>& terminationObservers() {
    // Allocated and never deleted, so the observers, and the ports they capture, survive static
    // destruction at exit.
    static auto* observers = new std::vector<platform::reactive::AnyCancellable>;
    return *observers;
}

// Guards the observer list, since make() may run on any thread.
std::mutex observersMutex;

std::int32_t messageIdentifier() {
    static std::mutex mutex;
    static std::random_device source;
    // One lock guards the shared random_device; each message gets a fresh identifier from 1 to
    // 100000.
    std::lock_guard lock(mutex);
    return 1 + static_cast<std::int32_t>(std::uniform_int_distribution<int>(0, 99999)(source));
}

} // namespace

std::shared_ptr<LocalMachPort> LocalMachPort::make(std::string portLocation) {
    auto port = std::shared_ptr<LocalMachPort>(new LocalMachPort(std::move(portLocation)));
    std::lock_guard lock(observersMutex);
    // The observer holds the shared pointer, so the port outlives every caller; on termination it
    // only drops the listener.
    terminationObservers().push_back(
        platform::notify::NotificationCenter::defaultCenter().addObserver(
            platform::appkit::Application::willTerminateNotification, nullptr,
            [port](const platform::notify::Notification&) { port->invalidate(); }));
    return port;
}

void LocalMachPort::listen(Handler action) {
    std::lock_guard lock(mutex_);
    action_ = std::move(action);
    port_ = platform::ipc::MessagePortListener::create(
        portLocation_, [this](const std::optional<Data>& message) -> std::optional<Data> {
            // Copied under the lock and called outside it, so a handler that calls listen() or
            // isListening() does not block on the non-recursive mutex_.
            Handler handler;
            {
                std::lock_guard lock(mutex_);
                handler = action_;
            }
            return handler ? handler(message) : std::nullopt;
        });
}

bool LocalMachPort::isListening() const {
    std::lock_guard lock(mutex_);
    return port_ != nullptr;
}

void LocalMachPort::invalidate() {
    std::lock_guard lock(mutex_);
    port_.reset();
}

std::optional<Data> LocalMachPort::sendAndReceive(const std::optional<Data>& data,
                                                  double sendTimeout, double recvTimeout) {
    return deliver(data, sendTimeout, recvTimeout, true);
}

void LocalMachPort::send(const std::optional<Data>& data, double sendTimeout, double recvTimeout) {
    deliver(data, sendTimeout, recvTimeout, false);
}

std::optional<Data> LocalMachPort::deliver(const std::optional<Data>& data, double sendTimeout,
                                           double recvTimeout, bool wantsReply) {
    std::unique_ptr<platform::ipc::RemotePort> remote;
    {
        // A new remote port is made for each message, one at a time; it is released when deliver()
        // returns.
        std::lock_guard lock(creation_);
        remote = platform::ipc::RemotePort::connect(portLocation_);
    }
    if (!remote) {
        const auto domain = "Could not create port " + portLocation_;
        SystemLogger::critical(domain);
        throw PortError(domain);
    }
    // The size only: a message may carry what the log must not keep.
    SystemLogger::debug("Sending " + (data ? std::to_string(data->size()) + " bytes" : "no data") +
                        " to port " + portLocation_);
    std::optional<Data> reply;
    const auto status =
        remote->send(messageIdentifier(), data, sendTimeout, recvTimeout, wantsReply, reply);
    if (status != platform::ipc::SendStatus::success) {
        const auto domain = "Could not send data to port " + portLocation_ +
                            " (error: " + std::to_string(static_cast<int>(status)) + ")";
        SystemLogger::critical(domain);
        throw PortError(domain);
    }
    return reply;
}

} // namespace kelvara
