#include "platform/defaults/DomainText.hpp"
#include "platform/defaults/UserDefaults.hpp"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::defaults;

namespace {

// A few runs in the ordinary suite; the stress preset asks for hundreds.
int runs() {
    const char* text = std::getenv("NOCTAVO_STRESS_RUNS");
    return text && std::atoi(text) > 0 ? std::atoi(text) : 4;
}

// A value large enough that a save takes a while, spelling the counter it was written with.
std::string payload(int64_t counter) {
    return std::string(100'000, static_cast<char>('a' + counter % 26));
}

// The child writes counter 1, 2, 3, ... (with a payload that matches) until it is killed. Two
// of every three it saves at once and then reports on the pipe; the third it leaves to the
// background writer.
[[noreturn]] void writeUntilKilled(const std::filesystem::path& folder, int report) {
    UserDefaults store("com.test.app", folder);
    for (int64_t counter = 1;; ++counter) {
        store.set("payload", payload(counter));
        store.set("counter", counter);
        if (counter % 3 == 0) {
            continue; // left to the background writer
        }
        if (!store.synchronize()) {
            _exit(2);
        }
        [[maybe_unused]] auto written = ::write(report, &counter, sizeof counter);
    }
}

int64_t lastReported(int report) {
    int64_t counter = 0, got = 0;
    while (::read(report, &got, sizeof got) == sizeof got) {
        counter = got;
    }
    return counter;
}

// Whatever moment SIGKILL strikes, the file parses and holds one whole state: the counter
// last reported as written, or a later one, with its own payload.
TEST(SettingsKillStress, AKilledWriterLeavesAValidFileWithTheOldOrTheNewValue) {
    std::mt19937 random(std::random_device{}());
    const auto folder = UserDefaults::configurationFolder() / "killed";
    const auto file = folder / "com.test.app.json";
    for (int run = 0; run < runs(); ++run) {
        std::filesystem::remove_all(folder);
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ends[0]);
            writeUntilKilled(folder, ends[1]);
        }
        ::close(ends[1]);
        ::usleep(std::uniform_int_distribution<useconds_t>(2'000, 60'000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "run " << run;
        const int64_t reported = lastReported(ends[0]);
        ::close(ends[0]);
        if (reported == 0 && !std::filesystem::exists(file)) {
            continue; // killed before the first save
        }
        std::stringstream text;
        text << std::ifstream(file).rdbuf();
        auto reading = readDomainText(text.str());
        ASSERT_TRUE(reading) << "run " << run << ": the file does not parse";
        ASSERT_TRUE(reading->dropped.empty());
        const auto* counter = reading->values.at("counter").getIf<int64_t>();
        ASSERT_TRUE(counter);
        EXPECT_GE(*counter, reported) << "run " << run << ": a saved value was lost";
        EXPECT_LE(*counter, reported + 3) << "run " << run;
        EXPECT_EQ(reading->values.at("payload"), PlistValue(payload(*counter))) << "run " << run;
        // The next start clears what a cut-short save left behind.
        UserDefaults reopened("com.test.app", folder);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1)
            << "run " << run;
    }
    std::filesystem::remove_all(folder);
}

} // namespace
