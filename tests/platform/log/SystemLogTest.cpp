/*
 * Checks that the shared system log captures an entry only when its type is enabled at the time of
 * writing: Info by default, and Debug once it is turned on.
 */
#include "platform/log/SystemLog.hpp"

#include <gtest/gtest.h>

using namespace platform::log;

namespace {

TEST(SystemLog, CapturesEnabledEntriesOnly) {
    auto& log = SystemLog::shared();
    OSLog handle("com.example.app", "default");
    handle.write(LogType::Info, "shown");
    handle.write(LogType::Debug, "hidden");
    log.setEnabled(LogType::Debug, true);
    handle.write(LogType::Debug, "now shown");
    EXPECT_EQ(log.captured(),
              (std::vector<LogEntry>{{LogType::Info, "com.example.app", "default", "shown"},
                                     {LogType::Debug, "com.example.app", "default", "now shown"}}));
    // The log is shared, so Debug is turned off again for the tests that follow.
    log.setEnabled(LogType::Debug, false);
}

} // namespace
