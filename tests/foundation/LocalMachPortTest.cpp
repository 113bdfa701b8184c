#include "foundation/LocalMachPort.hpp"

#include "platform/appkit/Application.hpp"
#include "platform/log/SystemLog.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/runtime/DispatchQueue.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/FileDescriptorSources.hpp"
#include "platform/runtime/RealTimeTimers.hpp"
#include "platform/runtime/StepHook.hpp"
#include "tests/support/LoggedTexts.hpp"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kelvara {
namespace {

using platform::ipc::MessagePortListener;
using platform::ipc::ReplyStep;
using platform::runtime::ExecutorDriver;
using platform::runtime::MainExecutor;
using platform::runtime::RealTimeTimers;
using platform::runtime::StepHook;
using namespace std::chrono_literals;

// Real time that only ends a failing test, however busy the machine: the longest wait for the
// main thread, another thread or the listener's descriptor watcher, and the send time-outs of a
// send that is to be answered.
constexpr std::chrono::milliseconds longEnough = 30s;

Data bytes(std::string_view text) {
    return Data(text.begin(), text.end());
}

// Each test listens under a name of its own process. Sends run on another thread while this
// one plays the main thread, where the listener answers. The listeners' patience follows the
// run loop's virtual clock, which the tests move.
class LocalMachPortTest : public ::testing::Test {
protected:
    // What a test finds in the log is its own.
    void SetUp() override {
        platform::log::SystemLog::shared().clearCaptured();
        RealTimeTimers::followMainExecutor(true);
    }
    // Ports live until the application terminates, as in the program; ending each test that
    // way removes their sockets, so a later process given the same id finds the name free.
    void TearDown() override {
        platform::notify::NotificationCenter::defaultCenter().post(
            platform::appkit::Application::willTerminateNotification);
        platform::ipc::setPeerUidReader({}); // one a test set may hold what the test held
        RealTimeTimers::followMainExecutor(false);
    }

    std::string name = "com.example.port-" + std::to_string(getpid());

    // Runs the main thread until the condition holds.
    static bool pump(const std::function<bool()>& done) {
        return ExecutorDriver::shared().runUntil(done, longEnough);
    }

    // How many peers of this test's port were logged as dropped for the reason.
    size_t dropsLogged(const std::string& reason) const {
        const auto text = "Dropped a peer of port " + name + ": " + reason;
        const auto texts = testsupport::loggedTexts();
        return static_cast<size_t>(
            std::count_if(texts.begin(), texts.end(),
                          [&](const auto& logged) { return logged.starts_with(text); }));
    }

    // Sends the data through the port on another thread and answers the reply.
    static std::optional<Data> answerTo(const std::shared_ptr<LocalMachPort>& port,
                                        const std::optional<Data>& data) {
        constexpr double seconds = std::chrono::duration<double>(longEnough).count();
        auto result = std::async(std::launch::async,
                                 [&] { return port->sendAndReceive(data, seconds, seconds); });
        pump([&] { return result.wait_for(0s) == std::future_status::ready; });
        return result.get();
    }
};

TEST_F(LocalMachPortTest, AListenerAnswersEachMessage) {
    auto server = LocalMachPort::make(name);
    std::vector<std::optional<Data>> heard;
    server->listen([&](const std::optional<Data>& message) -> std::optional<Data> {
        heard.push_back(message);
        return message
                   ? std::optional(bytes("re: " + std::string(message->begin(), message->end())))
                   : std::nullopt;
    });
    ASSERT_TRUE(server->isListening());
    auto client = LocalMachPort::make(name);
    EXPECT_EQ(answerTo(client, bytes("hello")), bytes("re: hello"));
    // No data arrives as none, and no reply comes back as none.
    EXPECT_EQ(answerTo(client, std::nullopt), std::nullopt);
    EXPECT_EQ(answerTo(client, Data{}), bytes("re: "));
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[1], std::nullopt);
    EXPECT_EQ(heard[2], Data{});
}

TEST_F(LocalMachPortTest, SendingToNobodyFailsWithTheNameInTheDomain) {
    auto client = LocalMachPort::make(name + "-nobody");
    try {
        client->send(bytes("x"), 1, 1);
        FAIL() << "no error";
    } catch (const PortError& error) {
        EXPECT_EQ(error.domain(), "Could not create port " + name + "-nobody");
        EXPECT_EQ(error.code(), 1);
    }
}

TEST_F(LocalMachPortTest, AOneWaySendReturnsBeforeTheListenerAnswers) {
    auto server = LocalMachPort::make(name);
    std::atomic<int> heard = 0;
    server->listen([&](const std::optional<Data>&) -> std::optional<Data> {
        ++heard;
        return bytes("ignored");
    });
    // Nothing runs the main thread: the listener cannot have answered yet.
    LocalMachPort::make(name)->send(bytes("ping"), 1, 1);
    EXPECT_EQ(heard, 0);
    pump([&] { return heard == 1; });
    EXPECT_EQ(heard, 1);
}

TEST_F(LocalMachPortTest, ANameIsTakenOnceAndFreedByTermination) {
    auto first = LocalMachPort::make(name), second = LocalMachPort::make(name);
    first->listen([](const std::optional<Data>&) { return std::optional(bytes("first")); });
    second->listen([](const std::optional<Data>&) { return std::optional(bytes("second")); });
    EXPECT_TRUE(first->isListening());
    EXPECT_FALSE(second->isListening());
    platform::notify::NotificationCenter::defaultCenter().post(
        platform::appkit::Application::willTerminateNotification);
    EXPECT_FALSE(first->isListening());
    EXPECT_THROW(LocalMachPort::make(name)->send(bytes("x"), 1, 1), PortError);
}

TEST_F(LocalMachPortTest, AStaleSocketIsReplaced) {
    const auto path = platform::ipc::portSocketPath(name);
    ASSERT_TRUE(path);
    {
        // A listener that died without removing its socket (over whatever an earlier process
        // of the same id may have left there).
        unlink(path->c_str());
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path->c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(fd);
    }
    auto server = LocalMachPort::make(name);
    server->listen([](const std::optional<Data>&) { return std::optional(bytes("fresh")); });
    EXPECT_TRUE(server->isListening());
    EXPECT_EQ(answerTo(LocalMachPort::make(name), Data{}), bytes("fresh"));
}

TEST_F(LocalMachPortTest, ThePortsLiveInAPrivateFolderUnderEscapedNames) {
    const auto path = platform::ipc::portSocketPath("../../etc/passwd");
    ASSERT_TRUE(path);
    const auto folder = path->substr(0, path->rfind('/'));
    EXPECT_EQ(path->substr(folder.size() + 1), "..%2F..%2Fetc%2Fpasswd");
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(LocalMachPortTest, APeerOfAnotherUserIsDropped) {
    // One uid is all a test machine offers: the credential reader plays the other user.
    platform::ipc::setPeerUidReader([](int) { return std::optional<uid_t>(geteuid() + 1); });
    auto server = LocalMachPort::make(name);
    bool heard = false;
    server->listen([&](const std::optional<Data>&) {
        heard = true;
        return std::optional(bytes("secret"));
    });
    EXPECT_THROW(answerTo(LocalMachPort::make(name), bytes("x")), PortError);
    EXPECT_FALSE(heard);
}

// A peer that connects to a port and writes the messages' bytes by hand, or nothing.
class RawPeer {
public:
    explicit RawPeer(const std::string& path) : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        EXPECT_EQ(connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    ~RawPeer() { leave(); }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    // The fixed part of a message: id 1, a reply wanted, data of `length` bytes to follow.
    void announce(std::uint32_t length) {
        std::string header{1, 0, 0, 0, 1, 1};
        for (int shift = 0; shift < 32; shift += 8) {
            header += static_cast<char>(length >> shift);
        }
        write(header);
    }
    // A whole message with `data`, a reply wanted.
    void ask(std::string_view data) {
        announce(static_cast<std::uint32_t>(data.size()));
        write(data);
    }
    void write(std::string_view bytes) {
        EXPECT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    // Whether the listener has read everything written so far.
    bool taken() const {
        int unread = -1;
        return ioctl(fd_, SIOCOUTQ, &unread) == 0 && unread == 0;
    }
    void leave() {
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
    }

    // Whether the listener closed its end (whatever it wrote is still there to read), waiting
    // for that up to the given real time: the end shows only once the listener's descriptor
    // watcher lets go of it too.
    bool dropped(std::chrono::milliseconds wait = 0ms) const {
        pollfd ready{fd_, POLLRDHUP, 0};
        return poll(&ready, 1, static_cast<int>(wait.count())) > 0;
    }
    // How many bytes wait to be read.
    size_t unread() const {
        int bytes = 0;
        return ioctl(fd_, FIONREAD, &bytes) == 0 ? static_cast<size_t>(bytes) : 0;
    }
    // Whether there is something to read, or the listener closed its end.
    bool readable() const {
        pollfd ready{fd_, POLLIN, 0};
        return poll(&ready, 1, 0) > 0;
    }
    // Reads what is there now, up to `most` bytes.
    std::string read(size_t most) {
        std::string bytes(most, '\0');
        const auto n = recv(fd_, bytes.data(), most, MSG_DONTWAIT);
        bytes.resize(static_cast<size_t>(std::max<ssize_t>(n, 0)));
        return bytes;
    }

private:
    int fd_;
};

TEST_F(LocalMachPortTest, SilentPeersHoldNeitherTheMainQueueNorOtherSendersAndAreDropped) {
    auto server = LocalMachPort::make(name);
    server->listen([](const std::optional<Data>& message) { return message; });
    std::vector<std::unique_ptr<RawPeer>> peers;
    std::optional<std::vector<bool>> droppedWhenTheJobRan;
    // The listener checks each peer's user as it takes the peer: taking the first one posts a
    // job to the main queue, which must not wait behind the silent peers.
    int taken = 0;
    platform::ipc::setPeerUidReader([&](int) {
        if (++taken == 1) {
            MainExecutor::shared().post([&] {
                droppedWhenTheJobRan.emplace();
                for (const auto& peer : peers) {
                    droppedWhenTheJobRan->push_back(peer->dropped());
                }
            });
        }
        return std::optional<uid_t>(geteuid());
    });
    for (int i = 0; i < 3; ++i) {
        peers.push_back(std::make_unique<RawPeer>(*platform::ipc::portSocketPath(name)));
    }
    ASSERT_TRUE(pump([&] { return droppedWhenTheJobRan.has_value(); }));
    EXPECT_EQ(droppedWhenTheJobRan, std::vector<bool>(3, false));
    // A sender behind them is answered while they still wait.
    EXPECT_EQ(answerTo(LocalMachPort::make(name), bytes("hi")), bytes("hi"));
    for (const auto& peer : peers) {
        EXPECT_FALSE(peer->dropped());
    }
    // Silent for the whole patience, on the run loop's clock: dropped.
    ExecutorDriver::shared().advance(MessagePortListener::peerPatience - 1ms);
    EXPECT_FALSE(peers[0]->dropped());
    ExecutorDriver::shared().advance(1ms);
    for (const auto& peer : peers) {
        EXPECT_TRUE(peer->dropped(longEnough));
    }
}

TEST_F(LocalMachPortTest, ASilentListenerTimesOutAndTheLogKeepsOnlyTheSize) {
    platform::log::SystemLog::shared().setEnabled(platform::log::LogType::Debug, true);
    auto server = LocalMachPort::make(name);
    server->listen([](const std::optional<Data>&) { return std::optional(bytes("late")); });
    // The main thread never runs here, so no answer comes.
    try {
        LocalMachPort::make(name)->sendAndReceive(bytes("password=hunter2"), 1, 0.1);
        FAIL() << "no error";
    } catch (const PortError& error) {
        EXPECT_EQ(error.domain(), "Could not send data to port " + name + " (error: -2)");
    }
    bool sizeLogged = false;
    for (const auto& text : testsupport::loggedTexts()) {
        EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
        sizeLogged |= text.find("Sending 16 bytes to port " + name) != std::string::npos;
    }
    EXPECT_TRUE(sizeLogged);
    platform::log::SystemLog::shared().setEnabled(platform::log::LogType::Debug, false);
}

TEST_F(LocalMachPortTest, APeerWhoseMessageTricklesIsDroppedWhenItsTimeToArriveRunsOut) {
    auto server = LocalMachPort::make(name);
    server->listen([](const std::optional<Data>& message) { return message; });
    RawPeer peer(*platform::ipc::portSocketPath(name));
    peer.announce(1000);
    ASSERT_TRUE(pump([&] { return peer.taken(); }));
    // A byte at a time, each within the patience: never silent for long, never whole.
    const auto step = MessagePortListener::peerPatience - 1ms;
    auto elapsed = 0ms;
    while (elapsed + step < MessagePortListener::arrivalLimit) {
        ExecutorDriver::shared().advance(step);
        elapsed += step;
        peer.write("x");
        ASSERT_TRUE(pump([&] { return peer.taken(); })) << elapsed.count();
    }
    ExecutorDriver::shared().advance(MessagePortListener::arrivalLimit - elapsed - 1ms);
    EXPECT_EQ(dropsLogged(""), 0u);
    ExecutorDriver::shared().advance(1ms);
    EXPECT_EQ(dropsLogged("its message did not arrive within 10000 ms"), 1u);
    EXPECT_TRUE(peer.dropped(longEnough));
}

TEST_F(LocalMachPortTest, APeerPastTheNumberWaitingIsDroppedUntilOthersLeave) {
    auto server = LocalMachPort::make(name);
    server->listen([](const std::optional<Data>& message) { return message; });
    const auto& sources = platform::runtime::FileDescriptorSources::shared();
    const auto path = *platform::ipc::portSocketPath(name);
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (size_t i = 0; i < MessagePortListener::maximumPeers; ++i) {
        const auto watched = sources.count();
        peers.push_back(std::make_unique<RawPeer>(path));
        ASSERT_TRUE(pump([&] { return sources.count() == watched + 1; })) << i;
    }
    RawPeer oneTooMany(path);
    ASSERT_TRUE(pump([&] { return dropsLogged("16 others are waiting") == 1; }));
    EXPECT_TRUE(oneTooMany.dropped(longEnough));
    EXPECT_EQ(dropsLogged(""), 1u);
    // Once the silent ones are dropped, a sender is heard again.
    ExecutorDriver::shared().advance(MessagePortListener::peerPatience);
    EXPECT_EQ(dropsLogged("it sent nothing for 1000 ms"), MessagePortListener::maximumPeers);
    EXPECT_EQ(answerTo(LocalMachPort::make(name), bytes("hi")), bytes("hi"));
}

TEST_F(LocalMachPortTest, APeerWhoseMessageWouldTakeTheDataHeldPastTheBoundIsDropped) {
    auto server = LocalMachPort::make(name);
    server->listen([](const std::optional<Data>& message) { return message; });
    const auto path = *platform::ipc::portSocketPath(name);
    const auto largest = platform::ipc::maximumMessageBytes;
    // Two of the largest messages fill what the listener holds; nothing more fits beside them.
    RawPeer first(path), second(path), third(path);
    for (auto* peer : {&first, &second}) {
        peer->announce(largest);
        ASSERT_TRUE(pump([&] { return peer->taken(); }));
    }
    third.announce(1);
    ASSERT_TRUE(pump([&] { return dropsLogged("its message of 1 bytes") == 1; }));
    EXPECT_TRUE(third.dropped(longEnough));
    // What a peer held is free again once it leaves.
    const auto& sources = platform::runtime::FileDescriptorSources::shared();
    const auto watched = sources.count();
    first.leave();
    ASSERT_TRUE(pump([&] { return sources.count() == watched - 1; }));
    RawPeer fourth(path);
    fourth.announce(largest);
    ASSERT_TRUE(pump([&] { return fourth.taken(); }));
    EXPECT_EQ(dropsLogged(""), 1u);
}

// A peer that asks for a reply and reads none of it, once the listener has answered it (what
// the socket took of the reply waits to be read) or dropped it.
std::unique_ptr<RawPeer> askAndStall(const std::string& path) {
    auto peer = std::make_unique<RawPeer>(path);
    peer->ask("x");
    EXPECT_TRUE(ExecutorDriver::shared().runUntil([&] { return peer->readable(); }, longEnough));
    return peer;
}

// Replies of one size that their peers never read: how many the listener keeps waiting, and
// why it drops the next.
struct UntakenReplies {
    const char* bound; // the test's name

    size_t replyBytes;
    size_t kept;
    std::string reason;
    friend void PrintTo(const UntakenReplies& bound, std::ostream* out) { *out << bound.bound; }
};

class UntakenRepliesTest : public LocalMachPortTest,
                           public ::testing::WithParamInterface<UntakenReplies> {};

TEST_P(UntakenRepliesTest, CountAgainstTheBoundsUntilThePatienceRunsOut) {
    const auto& bound = GetParam();
    auto server = LocalMachPort::make(name);
    server->listen(
        [&](const std::optional<Data>&) { return std::optional(Data(bound.replyBytes, 'r')); });
    const auto path = *platform::ipc::portSocketPath(name);
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (size_t i = 0; i <= bound.kept; ++i) {
        peers.push_back(askAndStall(path));
    }
    EXPECT_EQ(dropsLogged(bound.reason), 1u);
    EXPECT_EQ(dropsLogged(""), 1u);
    EXPECT_TRUE(peers.back()->dropped(longEnough));
    peers.pop_back();
    for (const auto& peer : peers) {
        EXPECT_FALSE(peer->dropped());
    }
    // Reading none of their replies for the whole patience, the others go too.
    ExecutorDriver::shared().advance(MessagePortListener::peerPatience - 1ms);
    EXPECT_EQ(dropsLogged(""), 1u);
    ExecutorDriver::shared().advance(1ms);
    EXPECT_EQ(dropsLogged("it took less than 4096 bytes of its reply in 1000 ms"), bound.kept);
    for (const auto& peer : peers) {
        EXPECT_TRUE(peer->dropped(longEnough));
    }
}

INSTANTIATE_TEST_SUITE_P(
    LocalMachPort, UntakenRepliesTest,
    ::testing::Values(
        UntakenReplies{"HeldBytes", 48u << 20, 2,
                       "its reply of 50331648 bytes would take the data held past 134217728 "
                       "bytes"},
        UntakenReplies{"WaitingPeers", 4u << 20, MessagePortListener::maximumPeers,
                       "16 others are waiting"},
        UntakenReplies{"MessageSize", platform::ipc::maximumMessageBytes + 1, 0,
                       "its reply of 67108865 bytes is more than a message carries"}),
    [](const auto& info) { return std::string(info.param.bound); });

// How a peer reads its reply: `reads` reads of `each` bytes, `gap` apart, the first while the
// reply's first pieces are still being written or as the reply arrives; and when the listener
// drops it for that (never, while it takes a piece's worth each patience), saying why.
struct ReplyReader {
    const char* reader; // the test's name

    bool firstDuringTheFirstBurst;
    size_t each;
    std::chrono::milliseconds gap;
    int reads;
    std::optional<std::chrono::milliseconds> droppedAt;
    std::string reason;
    friend void PrintTo(const ReplyReader& reader, std::ostream* out) { *out << reader.reader; }
};

constexpr int throughout = INT_MAX; // reads for as long as the test watches
constexpr auto watched = 8 * MessagePortListener::peerPatience;

class ReplyReaderTest : public LocalMachPortTest,
                        public ::testing::WithParamInterface<ReplyReader> {
protected:
    // Reads up to `most` bytes of the reply. When that ends a piece of it, runs the main thread
    // until the listener has written the next one: it has seen the read at this moment of the
    // clock. False when it took less than asked or the listener did not answer the read.
    static bool take(RawPeer& peer, size_t most, size_t& got) {
        const auto bytes = peer.read(most).size();
        const bool endedAPiece =
            (got + bytes) / MessagePortListener::replyPiece > got / MessagePortListener::replyPiece;
        got += bytes;
        const auto unread = peer.unread();
        return bytes == most && (!endedAPiece || pump([&] { return peer.unread() > unread; }));
    }
};

TEST_P(ReplyReaderTest, KeepsItsPlaceOnlyWhileItTakesAPiecesWorthEachPatience) {
    const auto& reader = GetParam();
    constexpr auto patience = MessagePortListener::peerPatience;
    // The table keeps the rule: one that takes nothing goes within one patience, and one that
    // stops within two of its last read.
    if (reader.droppedAt) {
        EXPECT_LE(*reader.droppedAt,
                  reader.reads == 0 ? patience : (reader.reads - 1) * reader.gap + 2 * patience);
    }
    auto server = LocalMachPort::make(name);
    server->listen([](const std::optional<Data>&) { return std::optional(Data(1u << 20, 'r')); });
    RawPeer peer(*platform::ipc::portSocketPath(name));
    size_t got = 0;
    bool readInTheFirstBurst = false;
    // A first read while the listener still writes the reply's first pieces: as soon as the
    // socket holds what it reads.
    const StepHook<ReplyStep> firstBurst([&](ReplyStep) {
        if (reader.firstDuringTheFirstBurst && !readInTheFirstBurst &&
            peer.unread() >= reader.each) {
            got += peer.read(reader.each).size();
            readInTheFirstBurst = true;
        }
        return 0;
    });
    peer.ask("x");
    ASSERT_TRUE(pump([&] { return peer.readable(); }));
    ASSERT_EQ(got, reader.firstDuringTheFirstBurst ? reader.each : 0);

    auto now = 0ms;
    // Moves the clock on to `when`, checking on the way that the listener drops the peer at the
    // moment the table says and not a millisecond before.
    const auto moveTo = [&](std::chrono::milliseconds when) {
        if (reader.droppedAt && now < *reader.droppedAt && *reader.droppedAt <= when) {
            ExecutorDriver::shared().advance(*reader.droppedAt - 1ms - now);
            EXPECT_EQ(dropsLogged(""), 0u);
            ExecutorDriver::shared().advance(1ms);
            EXPECT_EQ(dropsLogged(reader.reason), 1u);
            now = *reader.droppedAt;
        }
        ExecutorDriver::shared().advance(when - now);
        now = when;
    };
    for (int turn = reader.firstDuringTheFirstBurst ? 1 : 0;
         turn < reader.reads && turn * reader.gap < watched; ++turn) {
        moveTo(turn * reader.gap);
        ASSERT_EQ(dropsLogged(""), 0u) << "dropped before read " << turn;
        ASSERT_TRUE(take(peer, reader.each, got))
            << "read " << turn << ": short, or the listener did not see the piece it ended";
    }
    moveTo(watched);
    EXPECT_EQ(dropsLogged(""), reader.droppedAt ? 1u : 0u);
    EXPECT_EQ(peer.dropped(reader.droppedAt ? longEnough : 0s), reader.droppedAt.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    LocalMachPort, ReplyReaderTest,
    ::testing::Values(
        // Their first read ends a piece while the reply's first pieces are written, the next
        // comes a patience later: a first check that misses the first piece drops them.
        ReplyReader{"FourKiBEachPatienceFromTheFirstBurst", true, 4u << 10, 1000ms, throughout,
                    std::nullopt, ""},
        ReplyReader{"FiveKiBEachPatienceFromTheFirstBurst", true, 5u << 10, 1000ms, throughout,
                    std::nullopt, ""},
        ReplyReader{"OneKiBEachQuarterPatience", false, 1u << 10, 250ms, throughout, std::nullopt,
                    ""},
        ReplyReader{"TwoAndAHalfKiBEachHalfPatience", false, 5u << 9, 500ms, throughout,
                    std::nullopt, ""},
        ReplyReader{"Nothing", false, 0, 1000ms, 0, 1000ms,
                    "it took less than 4096 bytes of its reply in 1000 ms"},
        ReplyReader{"ThreeKiBThenNothing", false, 3u << 10, 1000ms, 1, 1000ms,
                    "it took less than 4096 bytes of its reply in 1000 ms"},
        ReplyReader{"APieceInTheFirstBurstThenNothing", true, 4u << 10, 1000ms, 1, 2000ms,
                    "it took 4096 bytes of its reply, then less than 4096 bytes in 2000 ms"},
        ReplyReader{"FiveKiBThenNothing", false, 5u << 10, 1000ms, 1, 2000ms,
                    "it took 4096 bytes of its reply, then less than 4096 bytes in 2000 ms"},
        ReplyReader{"NineKiBThenNothing", false, 9u << 10, 1000ms, 1, 2000ms,
                    "it took 8192 bytes of its reply, then less than 4096 bytes in 2000 ms"},
        // Pieces end at the fourth read and the eighth (1400 ms); the last read is at 1800 ms.
        ReplyReader{"TenKiBInFifthsOfAPatienceThenNothing", false, 1u << 10, 200ms, 10, 3400ms,
                    "it took 8192 bytes of its reply, then less than 4096 bytes in 2000 ms"}),
    [](const auto& info) { return std::string(info.param.reader); });

TEST_F(LocalMachPortTest, PeersNotReadingTheirRepliesHoldNoThreadOfTheSharedQueue) {
    auto server = LocalMachPort::make(name);
    server->listen([](const std::optional<Data>&) { return std::optional(Data(4u << 20, 'r')); });
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (size_t i = 0; i < MessagePortListener::maximumPeers; ++i) {
        peers.push_back(askAndStall(*platform::ipc::portSocketPath(name)));
    }
    auto ran = std::make_shared<std::atomic<bool>>(false);
    platform::runtime::DispatchQueue::global().async([ran] { *ran = true; });
    ASSERT_TRUE(pump([&] { return ran->load(); }));
    // It ran while every reply still waited for its peer.
    for (const auto& peer : peers) {
        EXPECT_FALSE(peer->dropped());
    }
}

TEST_F(LocalMachPortTest, APeerThatKeepsReadingGetsItsWholeReplyHoweverLongItTakes) {
    Data reply(1u << 20);
    for (size_t i = 0; i < reply.size(); ++i) {
        reply[i] = static_cast<std::uint8_t>(i % 251);
    }
    auto server = LocalMachPort::make(name);
    server->listen([&](const std::optional<Data>&) { return std::optional(reply); });
    // Far longer in all than a message may take to arrive, at the least a reader must take in
    // each patience, a piece of the reply, or more; and a quarter above that least, however
    // the reads are spaced within the patience: once per patience, twice, at a gap that fits
    // once only, or at uneven gaps.
    constexpr auto patience = MessagePortListener::peerPatience;
    constexpr auto piece = MessagePortListener::replyPiece;
    const struct {
        size_t read;
        std::vector<std::chrono::milliseconds> gaps; // between reads, in turn
    } readers[] = {
        {64u << 10, {patience - 1ms}}, {16u << 10, {500ms}},
        {piece, {patience - 1ms}},     {piece * 5 / 4, {patience}},
        {piece * 5 / 8, {500ms}},      {piece * 7 / 8, {700ms}},
        {5115, {patience - 1ms}},      {piece * 3 / 4, {200ms, patience}},
    };
    for (const auto& reader : readers) {
        RawPeer peer(*platform::ipc::portSocketPath(name));
        peer.ask("x");
        std::string got;
        auto elapsed = 0ms;
        for (size_t turn = 0; got.size() < 5 + reply.size(); ++turn) {
            ASSERT_TRUE(pump([&] { return peer.readable(); })) << got.size();
            const auto piece = peer.read(reader.read);
            ASSERT_FALSE(piece.empty())
                << "reading " << reader.read << " bytes at a time, dropped after " << got.size();
            got += piece;
            const auto gap = reader.gaps[turn % reader.gaps.size()];
            ExecutorDriver::shared().advance(gap);
            elapsed += gap;
        }
        EXPECT_GT(elapsed, MessagePortListener::arrivalLimit);
        EXPECT_EQ(got.substr(0, 5), (std::string{1, 0, 0, 16, 0}));
        EXPECT_TRUE(got.substr(5) == std::string(reply.begin(), reply.end())) << reader.read;
    }
    EXPECT_EQ(dropsLogged(""), 0u);
}

TEST_F(LocalMachPortTest, APeersPatienceIsTheMachinesTimeNotTheRunLoopsClock) {
    RealTimeTimers::followMainExecutor(false);
    auto server = LocalMachPort::make(name);
    server->listen([](const std::optional<Data>& message) { return message; });
    const auto connected = std::chrono::steady_clock::now();
    RawPeer silent(*platform::ipc::portSocketPath(name));
    silent.write("\1");
    ASSERT_TRUE(pump([&] { return silent.taken(); }));
    // The run loop's clock (a script's, in the program) leaps; that gives the peer no time. It
    // goes once the machine's second has passed, and not before, however busy the machine.
    ExecutorDriver::shared().advance(2 * MessagePortListener::arrivalLimit);
    ASSERT_TRUE(pump([&] { return dropsLogged("it sent nothing for 1000 ms") == 1; }));
    EXPECT_GE(std::chrono::steady_clock::now() - connected, MessagePortListener::peerPatience);
    EXPECT_TRUE(silent.dropped(longEnough));
}

} // namespace
} // namespace kelvara
