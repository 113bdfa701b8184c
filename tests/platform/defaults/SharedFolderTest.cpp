#include "platform/defaults/FolderLock.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/log/SystemLog.hpp"
#include "platform/runtime/FileDescriptor.hpp"
#include "platform/runtime/StepHook.hpp"

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::defaults;
namespace fs = std::filesystem;
using Dictionary = PlistValue::Dictionary;

namespace {

// Two programs keeping their settings in one folder: the test is one, a child process the
// other. Neither store's background writer saves: each program saves when its part says so.
class SharedFolderTest : public ::testing::Test {
protected:
    const platform::runtime::StepHook<DebouncedWriter::Step> noBackgroundSaves{
        [](auto) { return EBUSY; }};
    fs::path folder = UserDefaults::configurationFolder() /
                      ::testing::UnitTest::GetInstance()->current_test_info()->name();

    void SetUp() override {
        fs::create_directories(folder);
        std::ofstream(folder / "com.test.app.json")
            << R"({"points": {"seed": "0"}, "shared": 0, "gone": true})";
    }
    void TearDown() override { fs::remove_all(folder); }

    std::unique_ptr<UserDefaults> open() const {
        return std::make_unique<UserDefaults>("com.test.app", folder);
    }
    // Runs the other program's part in a child process with a store of its own; `started`
    // returns once the child has opened its store.
    pid_t startOther(const std::function<void(UserDefaults&)>& part) const {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            UserDefaults store("com.test.app", folder);
            [[maybe_unused]] auto told = ::write(ready[1], "r", 1);
            part(store);
            _exit(store.synchronize() ? 0 : 1);
        }
        ::close(ready[1]);
        char byte = 0;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        return child;
    }
    static bool endedWell(pid_t child) {
        int status = 0;
        return ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }
};

// Each program changes what the other does not touch: a save writes only its own program's
// changes over the file, so the later one keeps the earlier one's.
TEST_F(SharedFolderTest, NeitherProgramsSaveUndoesTheOthersChanges) {
    auto store = open();
    const pid_t other = startOther([](UserDefaults& theirs) {
        theirs.set("hideMenubarIcon", true);
        theirs.set("shared", 1);
        theirs.remove("gone");
        theirs.setEntry("points", theirs.writeCount("points"), "theirs", PlistValue("1"));
    });
    ASSERT_TRUE(endedWell(other));
    store->set("adaptLuminance", true);
    store->setEntry("points", store->writeCount("points"), "ours", PlistValue("2"));
    store->setEntry("points", store->writeCount("points"), "seed", std::nullopt);
    ASSERT_TRUE(store->synchronize());

    EXPECT_EQ(open()->dictionaryRepresentation(),
              (Dictionary{{"hideMenubarIcon", true},
                          {"adaptLuminance", true},
                          {"shared", 1},
                          {"points", Dictionary{{"theirs", "1"}, {"ours", "2"}}}}));
    EXPECT_EQ(store->object("hideMenubarIcon"), std::nullopt) << "seen at the next start only";
}

// Both programs save at once, over and over: the read and the write of each save go under one
// lock, so no save writes over another it did not read. Here each waits for the lock however
// long the other's save takes on a loaded machine, rather than giving up after its patience.
TEST_F(SharedFolderTest, SavesAtTheSameTimeLoseNothing) {
    const platform::runtime::StepHook<FolderLock::Step> patient(
        [](FolderLock::Step step) { return step == FolderLock::Step::givingUp ? EAGAIN : 0; });
    constexpr int changes = 100;
    auto writeMany = [](const std::string& name) {
        return [name](UserDefaults& store) {
            for (int i = 0; i < changes; ++i) {
                const auto key = name + "-" + std::to_string(i);
                store.set(key, i);
                store.setEntry("points", store.writeCount("points"), key, PlistValue("p"));
                store.synchronize();
            }
        };
    };
    auto store = open();
    const pid_t other = startOther(writeMany("theirs"));
    writeMany("ours")(*store);
    ASSERT_TRUE(endedWell(other));

    const auto reopened = open();
    const auto stored = reopened->object("points");
    const auto* points = stored ? stored->getIf<Dictionary>() : nullptr;
    ASSERT_TRUE(points);
    std::vector<std::string> lost;
    for (const std::string name : {"ours", "theirs"}) {
        for (int i = 0; i < changes; ++i) {
            const auto key = name + "-" + std::to_string(i);
            if (reopened->object(key) != PlistValue(i)) {
                lost.push_back(key);
            }
            if (!points->contains(key)) {
                lost.push_back("points/" + key);
            }
        }
    }
    EXPECT_EQ(lost, std::vector<std::string>{});
}

// A program stopped in the middle of its save (here: a lock this test never lets go) costs the
// others a wait, never their changes, and never hangs them.
TEST_F(SharedFolderTest, ALockNeverLetGoDelaysASaveButDoesNotStopIt) {
    auto store = open();
    store->set("adaptLuminance", true);
    {
        const platform::runtime::FileDescriptor held(
            ::open(folder.c_str(), O_RDONLY | O_DIRECTORY));
        ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
        platform::log::SystemLog::shared().clearCaptured();
        EXPECT_TRUE(store->synchronize());
    }
    const auto logged = platform::log::SystemLog::shared().captured();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].text.find("another program has held the settings folder"),
              std::string::npos);
    EXPECT_EQ(open()->object("adaptLuminance"), PlistValue(true));
}

} // namespace
