#pragma once

#include "foundation/ByteText.hpp"
#include "platform/ipc/MessagePort.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace kelvara {

// A failed send: its domain is the logged text, its code 1.
class PortError : public std::runtime_error {
public:
    explicit PortError(const std::string& domain) : std::runtime_error(domain) {}
    std::string domain() const { return what(); }
    int code() const { return 1; }
};

// A two-way channel between processes of one user, by port name: one side listens and
// answers each message (on the main thread) with optional reply data; any side sends data to
// the name, with or without waiting for the reply. The port closes when the application
// terminates; the object lives until the process ends.
class LocalMachPort {
public:
    using Handler = std::function<std::optional<Data>(const std::optional<Data>&)>;

    static std::shared_ptr<LocalMachPort> make(std::string portLocation);

    const std::string& portLocation() const { return portLocation_; }
    // Listens under the name; a name already taken leaves the port absent, unreported.
    void listen(Handler action);
    bool isListening() const;

    // Throws PortError when nobody listens under the name or the send fails.
    std::optional<Data> sendAndReceive(const std::optional<Data>& data, double sendTimeout,
                                       double recvTimeout);
    void send(const std::optional<Data>& data, double sendTimeout, double recvTimeout);

private:
    explicit LocalMachPort(std::string portLocation) : portLocation_(std::move(portLocation)) {}
    std::optional<Data> deliver(const std::optional<Data>& data, double sendTimeout,
                                double recvTimeout, bool wantsReply);
    void invalidate();

    std::string portLocation_;
    mutable std::mutex mutex_;
    std::unique_ptr<platform::ipc::MessagePortListener> port_;
    Handler action_;
    std::mutex creation_; // serialises making remote ports
};

} // namespace kelvara
