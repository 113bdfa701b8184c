#pragma once

#include "platform/runtime/FileDescriptorSources.hpp"
#include "platform/runtime/RealTimeTimers.hpp"

#include <array>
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

// The moments of writing a reply where a test acts (runtime::StepHook).
enum class ReplyStep {
    pieceWritten, // the peer's socket took a piece of its reply
};

// The socket path of a port name; nothing when the private folder cannot be made safe or the
// name does not fit. Names are escaped, so no name can reach outside the folder.
std::optional<std::string> portSocketPath(const std::string& name);

// The listening side. Peers are read without blocking as their bytes arrive, through the run
// loop's file-descriptor sources; a whole message hops to the main thread's handler, and a
// reply the socket does not take at once stays with its peer and is written as the peer's
// socket takes more, again through the run loop. Main thread only.
//
// What peers can hold is bounded: a peer is dropped when it sends nothing for `peerPatience`,
// when its message has not arrived whole `arrivalLimit` after it connected (however steadily it
// trickles), when it is slow to take its reply (below), when `maximumPeers` others are already
// waiting (for their message or for their reply to be taken), or when the data its message
// announces or its reply carries would take the data held for the waiting peers past
// `maximumHeldBytes`. A reply larger than a message may carry is never sent. Each such drop is
// logged with what the peer did.
//
// A peer's taking of its reply is judged by the `replyPiece`s of it that the peer has read whole,
// each seen as the peer ends it (see Reply), those it ended while the reply's first pieces were
// being written included. A peer that has ended none `peerPatience` after its reply began is
// dropped, and so is one that then ends none for two patiences after the last it ended. So a
// peer that takes nothing goes after one patience and one that stops taking within two of its
// last read. A peer that takes a like amount at each read, its reads at most `peerPatience`
// apart and the first as its reply arrives, keeps its place to the end when it takes a
// `replyPiece` per `peerPatience` or more: however it spaces its reads, one patience holds the
// first piece's worth of them and any two hold a piece's worth.
//
// Patience and limits are the machine's own time (runtime::RealTimeTimers), not the main
// executor's clock: the peers are other processes.
class MessagePortListener {
public:
    using Handler = std::function<std::optional<Bytes>(const std::optional<Bytes>& message)>;

    static constexpr std::chrono::milliseconds peerPatience{1000};
    static constexpr std::chrono::milliseconds arrivalLimit{10000};
    static constexpr size_t maximumPeers = 16;
    static constexpr size_t maximumHeldBytes = 2 * size_t{maximumMessageBytes};
    // A reply goes to its peer's socket in pieces of this size.
    static constexpr size_t replyPiece = 4096;

    // Nothing when the name is taken by a live listener (a stale socket of a listener that is
    // gone is replaced) or the socket cannot be made.
    static std::unique_ptr<MessagePortListener> create(const std::string& name, Handler handler);
    ~MessagePortListener();
    MessagePortListener(const MessagePortListener&) = delete;
    MessagePortListener& operator=(const MessagePortListener&) = delete;

    // Stops listening, drops the peers not yet answered and the replies not yet taken, and
    // removes the name; later sends to it fail.
    void invalidate();
    bool isValid() const { return fd_ >= 0; }

private:
    // What a peer has still to take of its reply: the fixed part, then the data.
    //
    // What the peer took is learnt from what its socket still holds. A stream socket keeps what
    // is written in buffers, frees a buffer only once its reader has read all of it, and counts
    // what it holds (SIOCOUTQ) in whole buffers. Each write is one piece, in a buffer of its own
    // (unpieced, a buffer holds tens of KiB, in which a slow reader could spend its whole
    // patience), so the pieces written less the pieces held are those the peer ended, whenever
    // it ended them. Writing stops as soon as the socket is no longer ready for more, which it
    // is again only once it holds less than a share of its room: the piece that ended the
    // writing took it past that share, so each piece the peer then ends makes it ready again,
    // and the listener, woken to write the next, sees the piece ended as the peer ends it.
    struct Reply {
        std::array<std::uint8_t, 5> header;
        Bytes data;
        size_t sent = 0;
        size_t ended = 0; // pieces the peer has read whole
        // When the listener saw the peer end the last of them, or when the reply began.
        std::uint64_t lastEnded = 0;
        size_t size() const { return header.size() + data.size(); }
        bool taken() const { return sent == size(); }
        // When the peer goes unless it ends another piece first.
        std::uint64_t deadline() const;
        // Writes a piece at a time while the peer's socket is ready for more; false when the
        // peer is gone.
        bool writeSome(int peer);
        // Counts the pieces the peer has ended by `now`; true when it ended more.
        bool noteEnded(int peer, std::uint64_t now);
    };
    // A peer whose message is still arriving, or whose reply it has not taken whole.
    struct Peer {
        Bytes received;
        runtime::FileDescriptorSources::SourceId source = 0;
        std::optional<runtime::RealTimeTimers::TimerId> patience;
        std::uint64_t arrivalDeadline = UINT64_MAX; // uptime; none while a reply waits
        std::optional<size_t> held; // the data its message announced or its reply carries
        std::optional<Reply> reply;
    };

    MessagePortListener(int fd, std::string name, std::string path, Handler handler);
    void acceptPeers();
    // Takes a peer in while fewer than `maximumPeers` others wait; otherwise drops it.
    Peer* admit(int peer);
    void readFrom(int peer);
    // Counts the peer's data against what the listener holds; false, the peer dropped, when
    // it does not fit.
    bool hold(int peer, size_t bytes, const std::string& what);
    void restartPatience(int peer);
    void setPatience(int peer, std::uint64_t deadline);
    void outOfTime(int peer);
    // Takes the peer out of the listener: no more reading or writing, no more patience,
    // nothing held.
    Peer release(int peer);
    void drop(int peer);
    void dropForBound(int peer, const std::string& reason);
    void answer(int peer);
    void awaitTaking(int peer, Reply reply);
    // Writes what the peer's socket takes now and notes the pieces the peer ended, moving its
    // deadline; false when the peer is done with (its reply taken whole, or gone) and so let go
    // of.
    bool writeTo(int peer);
    // At the peer's deadline: drops it unless it ended a piece of its reply meanwhile.
    void checkTaking(int peer);

    int fd_;
    std::string name_;
    std::string path_;
    Handler handler_;
    runtime::FileDescriptorSources::SourceId source_ = 0;
    std::map<int, Peer> peers_; // by descriptor
    size_t heldBytes_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // expires with the listener
};

// The sending side: one connection to a named port. The send and receive time-outs are the
// machine's own time, each the longest wait for the port to take or give the next bytes.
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
