/*
 * Runs local message ports over Unix stream sockets kept in a folder private to the user. A
 * listener binds a socket named after the escaped port name and accepts only peers with its own
 * effective uid. It reads each request bit by bit from the run loop, under per-peer deadlines and
 * a cap on the bytes held across all peers, then passes the data to the handler and writes any
 * reply in pieces, watching how fast the peer takes them. RemotePort is the blocking client side.
 * A request is a 4-byte little-endian id, a wants-reply byte, a has-data byte, a 4-byte
 * little-endian length and then the data; a reply is the same from the has-data byte on.
 */
#include "platform/ipc/MessagePort.hpp"

#include "platform/log/SystemLog.hpp"
#include "platform/runtime/PrivateFolder.hpp"
#include "platform/runtime/StepHook.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <linux/sockios.h>
#include <mutex>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace platform::ipc {
namespace {

// A message's fixed part: id, whether a reply is wanted, whether data follows, its length.
constexpr size_t requestHeader = 10;
// What one turn of the run loop reads from a peer, so a large message shares the main thread.
constexpr size_t readPerTurn = 1u << 20;

// Asks the kernel for the credentials of the process at the other end; nullopt when the query
// fails.
std::optional<uid_t> credentialsUid(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return std::nullopt;
    }
    return credentials.uid;
}

// Guards the replaceable reader. The reader is heap-allocated and never freed, so it outlives
// static destruction.
std::mutex readerMutex;
PeerUidReader& peerUidReader() {
    static auto* reader = new PeerUidReader;
    return *reader;
}

// A reader installed through setPeerUidReader replaces the kernel query. The mutex stays held
// while the reader runs, so a reader must not call setPeerUidReader itself.
std::optional<uid_t> peerUid(int fd) {
    std::lock_guard lock(readerMutex);
    const auto& reader = peerUidReader();
    return reader ? reader(fd) : credentialsUid(fd);
}

// The folder must be ours alone (runtime::PrivateFolder), made so when missing.
std::optional<std::string> portFolder() {
    // XDG_RUNTIME_DIR is used only when it is an absolute path. Otherwise the folder goes under
    // /tmp, with the effective uid in its name so that different users get different folders.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime != nullptr && runtime[0] == '/'
                                   ? std::string(runtime) + "/kelvara-ports"
                                   : "/tmp/kelvara-ports-" + std::to_string(geteuid());
    std::string problem;
    return platform::runtime::PrivateFolder::make(folder, &problem) ? std::optional(folder)
                                                                    : std::nullopt;
}

// Keeps letters, digits, '.', '-' and '_' and turns every other byte into %XX in upper-case hex,
// e.g. "a/b" becomes "a%2Fb". '%' itself becomes %25, so two different names never give the same
// file name and no name can carry a '/'.
std::string escaped(const std::string& name) {
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
            text += static_cast<char>(c);
        } else {
            text += {'%', digits[c >> 4], digits[c & 15]};
        }
    }
    return text;
}

// sun_path has a fixed size and must hold the path plus its terminating NUL, so a path that long
// or longer is refused. The copy includes the terminator.
std::optional<sockaddr_un> addressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// Returns a blocking, connected descriptor, or -1 after closing any socket it made.
int connectTo(const std::string& path) {
    const auto address = addressOf(path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (!address || fd < 0 ||
        ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return -1;
    }
    return fd;
}

// Whole transfers with a deadline each; false on time-out, error or end of stream.
bool transfer(int fd, std::uint8_t* bytes, size_t size, bool reading, int timeoutMs) {
    size_t done = 0;
    while (done < size) {
        pollfd ready{fd, static_cast<short>(reading ? POLLIN : POLLOUT), 0};
        // The time limit applies to each wait, not to the whole transfer, so a slow but steady
        // peer may take longer in total. A limit of 0 checks without waiting.
        if (poll(&ready, 1, timeoutMs) <= 0) {
            return false;
        }
        // MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE; the failed send then
        // returns false here instead.
        const auto n = reading ? read(fd, bytes + done, size - done)
                               : ::send(fd, bytes + done, size - done, MSG_NOSIGNAL);
        // A read of 0 bytes means end of stream, which counts as failure because the transfer is
        // not yet whole.
        if (n <= 0) {
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Little-endian: 0x01020304 is appended as 04 03 02 01.
void putWord(std::vector<std::uint8_t>& frame, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) {
        frame.push_back(static_cast<std::uint8_t>(word >> shift));
    }
}

// Reverses putWord. bytes[3] is widened to unsigned first, so a top byte of 128 or more is not
// shifted into an int's sign bit.
std::uint32_t word(const std::uint8_t* bytes) {
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// [has data][length]
std::array<std::uint8_t, 5> bodyHeader(const std::optional<Bytes>& data) {
    // Absent data and present but empty data both have length 0; only the first byte tells them
    // apart (0 or 1).
    const auto length = data ? static_cast<std::uint32_t>(data->size()) : 0;
    std::array<std::uint8_t, 5> header{static_cast<std::uint8_t>(data ? 1 : 0)};
    for (size_t i = 0; i < 4; ++i) {
        header[1 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    }
    return header;
}

// [has data][length][data]
std::vector<std::uint8_t> body(const std::optional<Bytes>& data) {
    const auto header = bodyHeader(data);
    std::vector<std::uint8_t> frame(header.begin(), header.end());
    if (data) {
        frame.insert(frame.end(), data->begin(), data->end());
    }
    return frame;
}

// Reads a body; false when it does not arrive in time or is too large.
bool readBody(int fd, std::optional<Bytes>& data, int timeoutMs) {
    std::uint8_t header[5];
    if (!transfer(fd, header, sizeof header, true, timeoutMs)) {
        return false;
    }
    const auto length = word(header + 1);
    // The length is checked before any allocation. A body flagged as absent that still names a
    // length is malformed.
    if (length > maximumMessageBytes || (header[0] == 0 && length != 0)) {
        return false;
    }
    data.reset();
    if (header[0] != 0) {
        data.emplace(length);
        return transfer(fd, data->data(), length, true, timeoutMs);
    }
    return true;
}

// The length of a request's data, from its fixed part.
std::uint32_t announcedLength(const Bytes& received) {
    // Expects the whole 10-byte fixed part: the length sits at bytes 6 to 9.
    return word(received.data() + 6);
}

// How many bytes of a request are still to come: its fixed part first, then the data its
// length names; absent when the request is malformed or too large.
std::optional<size_t> stillToCome(const Bytes& received) {
    // With 4 bytes received, 6 more are wanted. Once the fixed part is whole and names 100 bytes,
    // 110 minus what has arrived remains. 0 means the request is complete.
    if (received.size() < requestHeader) {
        return requestHeader - received.size();
    }
    const bool hasData = received[5] != 0;
    const auto length = announcedLength(received);
    if (length > maximumMessageBytes || (!hasData && length != 0)) {
        return std::nullopt;
    }
    // The subtraction cannot wrap: readFrom never reads more than this function says is still to
    // come.
    return requestHeader + length - received.size();
}

// Timer deadlines are kept in nanoseconds.
std::uint64_t nanoseconds(std::chrono::milliseconds duration) {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count());
}

// Each dropped peer writes one default-level log line naming the port and the reason.
void noteDropped(const std::string& name, const std::string& reason) {
    static const log::OSLog oslog("com.noctavo.platform", "ports");
    oslog.write(log::LogType::Default, "Dropped a peer of port " + name + ": " + reason);
}

std::string spelt(std::chrono::milliseconds duration) {
    return std::to_string(duration.count()) + " ms";
}

// What one piece of a reply counts for in what a stream socket holds (SIOCOUTQ: its buffer with
// the buffer's keeping), learnt once from a pair of sockets of our own; 0 when it cannot be.
size_t pieceFootprint() {
    // Sends one whole piece into a fresh socket pair without blocking and reads the sender's
    // queued count. That count is what one piece occupies, and it later turns a peer's queued
    // count into pieces. A short send, a failed ioctl or a count of 0 all give 0, which turns
    // piece tracking off.
    static const size_t footprint = [] {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
            return size_t{0};
        }
        const Bytes piece(MessagePortListener::replyPiece);
        int held = 0;
        const bool counted =
            ::send(pair[0], piece.data(), piece.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
                static_cast<ssize_t>(piece.size()) &&
            ioctl(pair[0], SIOCOUTQ, &held) == 0 && held > 0;
        close(pair[0]);
        close(pair[1]);
        return counted ? static_cast<size_t>(held) : 0;
    }();
    return footprint;
}

// Whether the socket is ready for more, or has failed (a write then says how).
bool readyForMore(int fd) {
    // Never waits. poll also reports an error or hang-up, so a failed socket counts as ready and
    // the next write reports the failure.
    pollfd ready{fd, POLLOUT, 0};
    return poll(&ready, 1, 0) > 0;
}

int milliseconds(double seconds) {
    // A timeout of 0 or less becomes 0, meaning poll does not wait. Larger values are capped at
    // 2e9 ms to fit an int, e.g. 1.5 s gives 1500.
    return seconds <= 0 ? 0 : static_cast<int>(std::min(seconds * 1000, 2e9));
}

} // namespace

// Applies to every later accept. A reader that tests false brings back the kernel's credentials.
void setPeerUidReader(PeerUidReader reader) {
    std::lock_guard lock(readerMutex);
    peerUidReader() = std::move(reader);
}

// nullopt when the folder cannot be made or the path is too long for a socket address.
std::optional<std::string> portSocketPath(const std::string& name) {
    const auto folder = portFolder();
    if (!folder) {
        return std::nullopt;
    }
    auto path = *folder + "/" + escaped(name);
    return addressOf(path) ? std::optional(std::move(path)) : std::nullopt;
}

std::unique_ptr<MessagePortListener> MessagePortListener::create(const std::string& name,
                                                                 Handler handler) {
    const auto path = portSocketPath(name);
    if (!path) {
        return nullptr;
    }
    const auto address = addressOf(*path);
    // Non-blocking, so acceptPeers' loop ends with EAGAIN once no connection is waiting.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    auto bound = [&] {
        return ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
    };
    bool ok = fd >= 0 && bound();
    if (!ok && fd >= 0 && errno == EADDRINUSE) {
        // Taken, unless nobody answers there: then the socket is a dead listener's leftover.
        const int probe = connectTo(*path);
        // Someone answered, so the name is in use: ok stays false and creation fails.
        if (probe >= 0) {
            close(probe);
        } else {
            // Nobody listens there: the stale file is removed and binding is tried again.
            unlink(path->c_str());
            ok = bound();
        }
    }
    // Up to 16 connections may wait to be accepted.
    if (!ok || ::listen(fd, 16) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return nullptr;
    }
    // Only the owner may read or write the socket file.
    chmod(path->c_str(), S_IRUSR | S_IWUSR);
    return std::unique_ptr<MessagePortListener>(
        new MessagePortListener(fd, name, *path, std::move(handler)));
}

MessagePortListener::MessagePortListener(int fd, std::string name, std::string path,
                                         Handler handler)
    : fd_(fd), name_(std::move(name)), path_(std::move(path)), handler_(std::move(handler)) {
    // The callback captures this, so the source has to be removed before the listener is freed;
    // the destructor does this through invalidate.
    source_ = runtime::FileDescriptorSources::shared().add(fd_, [this] { acceptPeers(); });
}

MessagePortListener::~MessagePortListener() {
    invalidate();
}

// Running it twice does nothing more, because fd_ is set to -1. The accept source goes first, then
// every peer is dropped, which closes its socket, cancels its timer and gives back its held bytes.
void MessagePortListener::invalidate() {
    if (fd_ < 0) {
        return;
    }
    runtime::FileDescriptorSources::shared().remove(source_);
    while (!peers_.empty()) {
        // drop erases the entry, so the loop ends once every peer is gone.
        drop(peers_.begin()->first);
    }
    unlink(path_.c_str());
    close(fd_);
    fd_ = -1;
}

void MessagePortListener::acceptPeers() {
    for (;;) {
        const int peer = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        // EAGAIN, meaning no one else is waiting, ends the loop, and so does any other error.
        if (peer < 0) {
            if (errno == EINTR) {
                continue;
            }
            return; // no one else waits
        }
        // When the uid cannot be learnt, nullopt compares unequal to geteuid and the connection is
        // closed.
        if (peerUid(peer) != geteuid()) {
            close(peer);
            continue;
        }
        if (auto* added = admit(peer)) {
            added->source = runtime::FileDescriptorSources::shared().add(
                peer, [this, peer] { readFrom(peer); });
            // Fixed at accept time: the whole message must arrive within arrivalLimit, however
            // steadily its bytes trickle in.
            added->arrivalDeadline =
                runtime::RealTimeTimers::shared().now() + nanoseconds(arrivalLimit);
            restartPatience(peer);
        }
    }
}

MessagePortListener::Peer* MessagePortListener::admit(int peer) {
    // Beyond maximumPeers the connection is closed and logged. Otherwise operator[] makes a fresh
    // entry keyed by the descriptor, which is unique among open descriptors.
    if (peers_.size() >= maximumPeers) {
        close(peer);
        noteDropped(name_, std::to_string(peers_.size()) + " others are waiting");
        return nullptr;
    }
    return &peers_[peer];
}

// The next deadline is peerPatience from now, but never later than the arrival deadline.
void MessagePortListener::restartPatience(int peer) {
    setPatience(peer, std::min(runtime::RealTimeTimers::shared().now() + nanoseconds(peerPatience),
                               peers_.at(peer).arrivalDeadline));
}

void MessagePortListener::setPatience(int peer, std::uint64_t deadline) {
    auto& timers = runtime::RealTimeTimers::shared();
    auto& waiting = peers_.at(peer);
    // An existing timer is moved when reschedule succeeds; when there is none yet or rescheduling
    // fails, a new one is scheduled.
    if (!waiting.patience || !timers.reschedule(*waiting.patience, deadline)) {
        waiting.patience = timers.schedule(deadline, [this, peer] { outOfTime(peer); });
    }
}

void MessagePortListener::outOfTime(int peer) {
    const auto& waiting = peers_.at(peer);
    // A peer with a pending reply timed out while taking it, so its progress is checked. Otherwise
    // reading timed out, and the reason depends on whether the arrival deadline passed.
    if (waiting.reply) {
        checkTaking(peer);
        return;
    }
    dropForBound(peer, runtime::RealTimeTimers::shared().now() >= waiting.arrivalDeadline
                           ? "its message did not arrive within " + spelt(arrivalLimit)
                           : "it sent nothing for " + spelt(peerPatience));
}

bool MessagePortListener::hold(int peer, size_t bytes, const std::string& what) {
    // heldBytes_ is the total held across all peers. Past the cap the peer is dropped and its
    // entry erased, so a caller that gets false must not touch the peer again.
    if (heldBytes_ + bytes > maximumHeldBytes) {
        dropForBound(peer, "its " + what + " of " + std::to_string(bytes) +
                               " bytes would take the data held past " +
                               std::to_string(maximumHeldBytes) + " bytes");
        return false;
    }
    heldBytes_ += bytes;
    peers_.at(peer).held = bytes;
    return true;
}

void MessagePortListener::readFrom(int peer) {
    auto& waiting = peers_.at(peer);
    auto& received = waiting.received;
    size_t taken = 0;
    // At most readPerTurn bytes per call; the rest is left for a later call.
    while (taken < readPerTurn) {
        const auto wanted = stillToCome(received);
        if (!wanted) {
            drop(peer);
            return;
        }
        // Runs once, when the fixed part has just completed, and counts the announced length
        // against the shared budget. held then has a value, even 0 for an empty message, so this
        // is not repeated.
        if (!waiting.held && received.size() == requestHeader) {
            const size_t length = announcedLength(received);
            if (!hold(peer, length, "message")) {
                return;
            }
            received.reserve(requestHeader + length); // grows no further than announced
        }
        // answer releases the peer's entry, so waiting and received dangle after it and the
        // function must return.
        if (*wanted == 0) {
            answer(peer);
            return;
        }
        // The chunk is capped by what the message still needs, so bytes beyond this request are
        // never read, and by this turn's remaining budget.
        const size_t at = received.size(), chunk = std::min(*wanted, readPerTurn - taken);
        received.resize(at + chunk);
        const auto n = read(peer, received.data() + at, chunk);
        // The buffer shrinks back to what was actually read; on an error or end of stream it
        // returns to its old size.
        received.resize(at + static_cast<size_t>(std::max<ssize_t>(n, 0)));
        if (n > 0) {
            taken += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break; // nothing more for now
        }
        drop(peer); // gone, or failed, before the message was whole
        return;
    }
    // Patience restarts only when bytes arrived, so a peer that sends nothing runs out of time.
    if (taken > 0) {
        restartPatience(peer);
    }
}

bool MessagePortListener::Reply::writeSome(int peer) {
    // Each write stops at the end of the piece that the next unsent byte falls in. With piece size
    // P and sent = P + 10, end is min(size(), 2P). The header leads the stream, and end is split
    // between the header part and the data part.
    while (!taken() && readyForMore(peer)) {
        // Up to the end of the piece in which it stands.
        const size_t end = std::min(size(), (sent / replyPiece + 1) * replyPiece);
        const size_t headerSent = std::min(sent, header.size()), dataSent = sent - headerSent;
        const size_t headerEnd = std::min(end, header.size()), dataEnd = end - headerEnd;
        iovec parts[2] = {{header.data() + headerSent, headerEnd - headerSent},
                          {data.data() + dataSent, dataEnd - dataSent}};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = 2;
        const auto n = sendmsg(peer, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // A full socket is not a failure: the rest is written when it becomes writable. Any
            // other error returns false.
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        sent += static_cast<size_t>(n);
        runtime::StepHook<ReplyStep>::reach(ReplyStep::pieceWritten);
    }
    return true;
}

bool MessagePortListener::Reply::noteEnded(int peer, std::uint64_t now) {
    // Estimates how many pieces the peer has taken: pieces written, rounded up, minus pieces still
    // queued, rounded up. With footprint F, sent = 2.5 pieces and F·1.2 queued, 3 − 2 = 1 has
    // ended. The count only rises, and true means new progress.
    const size_t footprint = pieceFootprint();
    int held = 0;
    if (footprint == 0 || ioctl(peer, SIOCOUTQ, &held) != 0 || held < 0) {
        return false;
    }
    const size_t written = (sent + replyPiece - 1) / replyPiece;
    const size_t stillHeld = (static_cast<size_t>(held) + footprint - 1) / footprint;
    const size_t endedNow = written - std::min(written, stillHeld);
    if (endedNow <= ended) {
        return false;
    }
    ended = endedNow;
    lastEnded = now;
    return true;
}

// The deadline is peerPatience after lastEnded until a first piece has ended, then twice that
// between later pieces.
std::uint64_t MessagePortListener::Reply::deadline() const {
    return lastEnded + nanoseconds(ended == 0 ? peerPatience : 2 * peerPatience);
}

// Removes the entry, its source and its timer, and gives back its held bytes, but leaves the
// descriptor open for the caller.
MessagePortListener::Peer MessagePortListener::release(int peer) {
    auto node = peers_.extract(peer);
    runtime::FileDescriptorSources::shared().remove(node.mapped().source);
    if (const auto patience = node.mapped().patience) {
        runtime::RealTimeTimers::shared().cancel(*patience);
    }
    heldBytes_ -= node.mapped().held.value_or(0);
    return std::move(node.mapped());
}

void MessagePortListener::drop(int peer) {
    release(peer);
    close(peer);
}

void MessagePortListener::dropForBound(int peer, const std::string& reason) {
    noteDropped(name_, reason);
    drop(peer);
}

void MessagePortListener::answer(int peer) {
    // Released before the handler runs, so the peer is not in peers_ and its bytes no longer count
    // while the handler works. Byte 5 says whether data came, byte 4 whether a reply is wanted.
    const auto received = release(peer).received;
    std::optional<Bytes> message;
    if (received[5] != 0) {
        message.emplace(received.begin() + requestHeader, received.end());
    }
    // The handler may end this listener: past the call, it is touched only while it lives.
    const std::weak_ptr<bool> alive = alive_;
    // Copied because the handler may end this listener, after which its members no longer exist.
    const auto handler = handler_;
    const auto name = name_;
    // Without a handler there is no reply; a peer that wants one then gets a body flagged as
    // having no data.
    auto reply = handler ? handler(message) : std::nullopt;
    // No reply wanted: the connection is closed without writing, and whatever the handler returned
    // is discarded.
    if (received[4] == 0) {
        close(peer);
        return;
    }
    // An oversized reply is not sent. The peer just sees the connection close, and readBody in
    // RemotePort::send then fails.
    if (reply && reply->size() > maximumMessageBytes) {
        noteDropped(name, "its reply of " + std::to_string(reply->size()) +
                              " bytes is more than a message carries");
        close(peer);
        return;
    }
    Reply pending{bodyHeader(reply), reply ? std::move(*reply) : Bytes{}};
    if (!pending.writeSome(peer) || pending.taken() || alive.expired() || !isValid()) {
        close(peer); // taken whole, gone, or left to a listener that ended
        return;
    }
    awaitTaking(peer, std::move(pending));
}

void MessagePortListener::awaitTaking(int peer, Reply reply) {
    // The peer is admitted again for the reply phase, under the same maximumPeers limit; when
    // refused, admit closes it.
    auto* waiting = admit(peer);
    if (!waiting) {
        return;
    }
    const size_t length = reply.data.size();
    // Pieces it ended while the reply's first ones were being written count from here.
    reply.lastEnded = runtime::RealTimeTimers::shared().now();
    reply.noteEnded(peer, reply.lastEnded);
    waiting->reply = std::move(reply);
    // On failure the peer, already holding its reply, has been dropped.
    if (!hold(peer, length, "reply")) {
        return;
    }
    // From now on the peer is watched for writability instead of for readable data.
    waiting->source = runtime::FileDescriptorSources::shared().add(
        peer, [this, peer] { writeTo(peer); }, runtime::FileDescriptorSources::Readiness::writable);
    setPatience(peer, waiting->reply->deadline());
}

bool MessagePortListener::writeTo(int peer) {
    auto& reply = *peers_.at(peer).reply;
    // Returns false after dropping the peer, so callers must not touch it afterwards.
    if (!reply.writeSome(peer) || reply.taken()) {
        drop(peer); // gone, or taken whole
        return false;
    }
    // The deadline moves only when a new piece has ended.
    if (reply.noteEnded(peer, runtime::RealTimeTimers::shared().now())) {
        setPatience(peer, reply.deadline());
    }
    return true;
}

void MessagePortListener::checkTaking(int peer) {
    // A piece ended since the listener last looked counts as ended now.
    const size_t ended = peers_.at(peer).reply->ended;
    // One last write and count when the timer fires. When the count rose, writeTo has already set
    // a new deadline. If the peer is gone or took everything, it has already been dropped.
    if (!writeTo(peer) || peers_.at(peer).reply->ended > ended) {
        return;
    }
    const auto less = "less than " + std::to_string(replyPiece) + " bytes";
    dropForBound(peer, ended == 0 ? "it took " + less + " of its reply in " + spelt(peerPatience)
                                  : "it took " + std::to_string(ended * replyPiece) +
                                        " bytes of its reply, then " + less + " in " +
                                        spelt(2 * peerPatience));
}

std::unique_ptr<RemotePort> RemotePort::connect(const std::string& name) {
    const auto path = portSocketPath(name);
    // nullptr when the path cannot be formed or nobody listens; the descriptor is blocking.
    const int fd = path ? connectTo(*path) : -1;
    return fd < 0 ? nullptr : std::unique_ptr<RemotePort>(new RemotePort(fd));
}

RemotePort::~RemotePort() {
    close(fd_);
}

SendStatus RemotePort::send(std::int32_t messageId, const std::optional<Bytes>& data,
                            double sendTimeout, double receiveTimeout, bool wantsReply,
                            std::optional<Bytes>& reply) {
    // Builds the same 10-byte fixed part the listener expects, then the data.
    std::vector<std::uint8_t> frame;
    putWord(frame, static_cast<std::uint32_t>(messageId));
    frame.push_back(wantsReply ? 1 : 0);
    const auto rest = body(data);
    frame.insert(frame.end(), rest.begin(), rest.end());
    // Any failed send, whether it timed out or the peer closed, is reported as sendTimeout.
    if (!transfer(fd_, frame.data(), frame.size(), false, milliseconds(sendTimeout))) {
        return SendStatus::sendTimeout;
    }
    // When no reply is wanted, reply is left untouched.
    if (!wantsReply) {
        return SendStatus::success;
    }
    pollfd ready{fd_, POLLIN, 0};
    // Waits up to receiveTimeout for the first byte. readBody then allows up to receiveTimeout
    // again for each wait, and a short, oversized or malformed body gives invalid.
    if (poll(&ready, 1, milliseconds(receiveTimeout)) <= 0) {
        return SendStatus::receiveTimeout;
    }
    return readBody(fd_, reply, milliseconds(receiveTimeout)) ? SendStatus::success
                                                              : SendStatus::invalid;
}

} // namespace platform::ipc
