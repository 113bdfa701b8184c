/*
 * Checks that the kelvara::log front end writes to SystemLog::shared() with the expected type,
 * text, category and subsystem, reading the result back through captured(). Each test expects to
 * see only its own entries. Every test that turns Debug on turns it off again before it returns,
 * because the shared log's settings last beyond one test and DisabledDebugDoesNoFormattingWork
 * relies on Debug being off.
 */
#include "foundation/Logger.hpp"

#include <gtest/gtest.h>
#include <optional>

using platform::log::LogEntry;
using platform::log::LogType;
using platform::log::SystemLog;

namespace {

// Each description() call bumps the counter behind the pointer, so a test can tell whether the
// logger turned this context into text.
struct Counted {
    int* descriptions;
    std::string description() const {
        ++*descriptions;
        return "counted";
    }
};

std::vector<LogEntry> entries() {
    return SystemLog::shared().captured();
}

TEST(Logger, LevelsMapToLogTypesInTheDefaultCategory) {
    SystemLog::shared().setEnabled(LogType::Debug, true);
    kelvara::log.critical("c");
    kelvara::log.verbose("v");
    kelvara::log.debug("d");
    kelvara::log.info("i");
    kelvara::log.error("e");
    // critical maps to Fault, and verbose and debug both map to Debug. A message logged without
    // context still ends in a space, as "c " shows.
    const std::vector<std::pair<LogType, std::string>> expected{{LogType::Fault, "c "},
                                                                {LogType::Debug, "v "},
                                                                {LogType::Debug, "d "},
                                                                {LogType::Info, "i "},
                                                                {LogType::Error, "e "}};
    auto written = entries();
    ASSERT_EQ(written.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(written[i].type, expected[i].first);
        EXPECT_EQ(written[i].text, expected[i].second);
        EXPECT_EQ(written[i].category, "default");
        EXPECT_EQ(written[i].subsystem, kelvara::kFallbackLogSubsystem);
    }
    // Turns Debug back off so later tests start from the default.
    SystemLog::shared().setEnabled(LogType::Debug, false);
}

TEST(Logger, ContextIsDescribedAfterTheMessage) {
    kelvara::log.info("Display", std::string("Built-in"));
    // A float context prints as its short form, so 0.5f gives "0.5".
    kelvara::log.error("Brightness", 0.5f);
    // An empty optional is described as "nil".
    kelvara::log.info("Missing", std::optional<int>());
    auto written = entries();
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0].text, "Display Built-in");
    EXPECT_EQ(written[1].text, "Brightness 0.5");
    EXPECT_EQ(written[2].text, "Missing nil");
}

TEST(Logger, DisabledDebugDoesNoFormattingWork) {
    SystemLog::shared().setEnabled(LogType::Debug, false);
    int descriptions = 0;
    // With Debug off, debug, verbose and traceCalls must not call description(). The counter stays
    // at 0 and nothing is captured.
    kelvara::log.debug("quiet", Counted{&descriptions});
    kelvara::log.verbose("quiet", Counted{&descriptions});
    kelvara::SystemLogger::traceCalls();
    EXPECT_EQ(descriptions, 0);
    EXPECT_TRUE(entries().empty());
}

TEST(Logger, TracesGoToTheTraceCategory) {
    SystemLog::shared().setEnabled(LogType::Debug, true);
    kelvara::SystemLogger::traceCalls();
    auto written = entries();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].category, "trace");
    EXPECT_EQ(written[0].type, LogType::Debug);
    // The single trace entry holds several lines of text.
    EXPECT_NE(written[0].text.find('\n'), std::string::npos);
    SystemLog::shared().setEnabled(LogType::Debug, false);
}

} // namespace
