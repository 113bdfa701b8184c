#include "platform/ipc/MessagePort.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::ipc {
namespace {

constexpr std::uint32_t maximumMessage = 64u << 20;
constexpr int listenerPatienceMs = 1000; // a peer gets this long to send its message

std::mutex readerMutex;
PeerUidReader& peerUidReader() {
    static auto* reader = new PeerUidReader([](int fd) -> std::optional<uid_t> {
        ucred credentials{};
        socklen_t length = sizeof credentials;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
            return std::nullopt;
        }
        return credentials.uid;
    });
    return *reader;
}

std::optional<uid_t> peerUid(int fd) {
    std::lock_guard lock(readerMutex);
    return peerUidReader()(fd);
}

// The folder must be ours alone: a real folder, owned by us, open to nobody else.
bool isPrivateFolder(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

std::optional<std::string> portFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime != nullptr && runtime[0] == '/'
                                   ? std::string(runtime) + "/kelvara-ports"
                                   : "/tmp/kelvara-ports-" + std::to_string(geteuid());
    ::mkdir(folder.c_str(), S_IRWXU);
    return isPrivateFolder(folder) ? std::optional(folder) : std::nullopt;
}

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

std::optional<sockaddr_un> addressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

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
        if (poll(&ready, 1, timeoutMs) <= 0) {
            return false;
        }
        const auto n = reading ? read(fd, bytes + done, size - done)
                               : ::send(fd, bytes + done, size - done, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

void putWord(std::vector<std::uint8_t>& frame, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) {
        frame.push_back(static_cast<std::uint8_t>(word >> shift));
    }
}

std::uint32_t word(const std::uint8_t* bytes) {
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// [has data][length][data]
std::vector<std::uint8_t> body(const std::optional<Bytes>& data) {
    std::vector<std::uint8_t> frame{static_cast<std::uint8_t>(data ? 1 : 0)};
    putWord(frame, data ? static_cast<std::uint32_t>(data->size()) : 0);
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
    if (length > maximumMessage || (header[0] == 0 && length != 0)) {
        return false;
    }
    data.reset();
    if (header[0] != 0) {
        data.emplace(length);
        return transfer(fd, data->data(), length, true, timeoutMs);
    }
    return true;
}

int milliseconds(double seconds) {
    return seconds <= 0 ? 0 : static_cast<int>(std::min(seconds * 1000, 2e9));
}

} // namespace

void setPeerUidReader(PeerUidReader reader) {
    std::lock_guard lock(readerMutex);
    peerUidReader() = std::move(reader);
}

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
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    auto bound = [&] {
        return ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
    };
    bool ok = fd >= 0 && bound();
    if (!ok && fd >= 0 && errno == EADDRINUSE) {
        // Taken, unless nobody answers there: then the socket is a dead listener's leftover.
        const int probe = connectTo(*path);
        if (probe >= 0) {
            close(probe);
        } else {
            unlink(path->c_str());
            ok = bound();
        }
    }
    if (!ok || ::listen(fd, 16) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return nullptr;
    }
    chmod(path->c_str(), S_IRUSR | S_IWUSR);
    return std::unique_ptr<MessagePortListener>(
        new MessagePortListener(fd, *path, std::move(handler)));
}

MessagePortListener::MessagePortListener(int fd, std::string path, Handler handler)
    : fd_(fd), path_(std::move(path)), handler_(std::move(handler)) {
    source_ = runtime::FileDescriptorSources::shared().add(fd_, [this] { answerOne(); });
}

MessagePortListener::~MessagePortListener() {
    invalidate();
}

void MessagePortListener::invalidate() {
    if (fd_ < 0) {
        return;
    }
    runtime::FileDescriptorSources::shared().remove(source_);
    unlink(path_.c_str());
    close(fd_);
    fd_ = -1;
}

void MessagePortListener::answerOne() {
    const int peer = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) {
        return;
    }
    std::uint8_t header[5];
    std::optional<Bytes> message;
    const bool heard = peerUid(peer) == geteuid() &&
                       transfer(peer, header, sizeof header, true, listenerPatienceMs) &&
                       readBody(peer, message, listenerPatienceMs);
    if (heard) {
        auto reply = handler_ ? handler_(message) : std::nullopt;
        if (header[4] != 0) {
            auto frame = body(reply);
            transfer(peer, frame.data(), frame.size(), false, listenerPatienceMs);
        }
    }
    close(peer);
}

std::unique_ptr<RemotePort> RemotePort::connect(const std::string& name) {
    const auto path = portSocketPath(name);
    const int fd = path ? connectTo(*path) : -1;
    return fd < 0 ? nullptr : std::unique_ptr<RemotePort>(new RemotePort(fd));
}

RemotePort::~RemotePort() {
    close(fd_);
}

SendStatus RemotePort::send(std::int32_t messageId, const std::optional<Bytes>& data,
                            double sendTimeout, double receiveTimeout, bool wantsReply,
                            std::optional<Bytes>& reply) {
    std::vector<std::uint8_t> frame;
    putWord(frame, static_cast<std::uint32_t>(messageId));
    frame.push_back(wantsReply ? 1 : 0);
    const auto rest = body(data);
    frame.insert(frame.end(), rest.begin(), rest.end());
    if (!transfer(fd_, frame.data(), frame.size(), false, milliseconds(sendTimeout))) {
        return SendStatus::sendTimeout;
    }
    if (!wantsReply) {
        return SendStatus::success;
    }
    pollfd ready{fd_, POLLIN, 0};
    if (poll(&ready, 1, milliseconds(receiveTimeout)) <= 0) {
        return SendStatus::receiveTimeout;
    }
    return readBody(fd_, reply, milliseconds(receiveTimeout)) ? SendStatus::success
                                                              : SendStatus::invalid;
}

} // namespace platform::ipc
