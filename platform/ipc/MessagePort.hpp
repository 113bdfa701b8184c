#pragma once

#include "platform/runtime/FileDescriptorSources.hpp"
#include "platform/runtime/MainExecutor.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform::ipc {

using Bytes = std::vector<std::uint8_t>;

// Named message ports between processes of one user: Unix-domain stream sockets in a folder
// private to the user (in $XDG_RUNTIME_DIR, else /tmp/kelvara-ports-<uid>), mode 0700. Each
// message is one connection: message id, whether a reply is wanted, optional data; then,
// when wanted, the reply's optional data. Peers of another user are dropped unheard.
enum class SendStatus : int {
    success = 0,
    sendTimeout = -1,
    receiveTimeout = -2,
    invalid = -3, // the listener went away or dropped the message
    transportError = -4,
};

// The most data one message carries.
inline constexpr std::uint32_t maximumMessageBytes = 64u << 20;

// The socket path of a port name; nothing when the private folder cannot be made safe or the
// name does not fit. Names are escaped, so no name can reach outside the folder.
std::optional<std::string> portSocketPath(const std::string& name);

// The listening side. Peers are read without blocking as their bytes arrive, through the run
// loop's file-descriptor sources; a whole message hops to the main thread's handler, and a
// reply the peer is slow to take is written off the main thread. Main thread only.
//
// What peers can hold is bounded: a peer is dropped when it sends nothing for `peerPatience`,
// when its message has not arrived whole `arrivalLimit` after it connected (however steadily it
// trickles), when `maximumPeers` others are already waiting, or when the data its message
// announces would take the data held for the waiting peers past `maximumHeldBytes`. Each such
// drop is logged.
class MessagePortListener {
public:
    using Handler = std::function<std::optional<Bytes>(const std::optional<Bytes>& message)>;

    static constexpr std::chrono::milliseconds peerPatience{1000};
    static constexpr std::chrono::milliseconds arrivalLimit{10000};
    static constexpr size_t maximumPeers = 16;
    static constexpr size_t maximumHeldBytes = 2 * size_t{maximumMessageBytes};

    // Nothing when the name is taken by a live listener (a stale socket of a listener that is
    // gone is replaced) or the socket cannot be made.
    static std::unique_ptr<MessagePortListener> create(const std::string& name, Handler handler);
    ~MessagePortListener();
    MessagePortListener(const MessagePortListener&) = delete;
    MessagePortListener& operator=(const MessagePortListener&) = delete;

    // Stops listening, drops the peers not yet answered and removes the name; later sends to
    // it fail.
    void invalidate();
    bool isValid() const { return fd_ >= 0; }

private:
    // A peer whose message is still arriving.
    struct Peer {
        Bytes received;
        runtime::FileDescriptorSources::SourceId source = 0;
        std::optional<runtime::MainExecutor::TimerId> patience;
        std::uint64_t arrivalDeadline = 0; // uptime
        std::optional<size_t> held;        // the data its message announced, once known
    };

    MessagePortListener(int fd, std::string name, std::string path, Handler handler);
    void acceptPeers();
    void readFrom(int peer);
    // Counts the data the peer's message announces against what the listener holds; false,
    // the peer dropped, when it does not fit.
    bool hold(int peer);
    void restartPatience(int peer);
    void outOfTime(int peer);
    // Takes the peer out of the listener: no more reading, no more patience, nothing held.
    Peer release(int peer);
    void drop(int peer);
    void dropForBound(int peer, const std::string& reason);
    void answer(int peer);

    int fd_;
    std::string name_;
    std::string path_;
    Handler handler_;
    runtime::FileDescriptorSources::SourceId source_ = 0;
    std::map<int, Peer> peers_; // by descriptor
    size_t heldBytes_ = 0;
};

// The sending side: one connection to a named port.
class RemotePort {
public:
    // Nothing when nobody listens under the name.
    static std::unique_ptr<RemotePort> connect(const std::string& name);
    ~RemotePort();
    RemotePort(const RemotePort&) = delete;
    RemotePort& operator=(const RemotePort&) = delete;

    SendStatus send(std::int32_t messageId, const std::optional<Bytes>& data, double sendTimeout,
                    double receiveTimeout, bool wantsReply, std::optional<Bytes>& reply);

private:
    explicit RemotePort(int fd) : fd_(fd) {}
    int fd_;
};

// Reads the user id of a connected peer (SO_PEERCRED); tests replace it to play a peer of
// another user, which a single-user machine cannot otherwise show, and put the system's back
// with an empty one.
using PeerUidReader = std::function<std::optional<uid_t>(int fd)>;
void setPeerUidReader(PeerUidReader reader);

} // namespace platform::ipc
