/*
 * Checks that URLOpener records and logs each URL verbatim, and that LoginItems stores its flag in
 * a file beside the user defaults.
 */
#include "platform/appkit/LoginItems.hpp"
#include "platform/appkit/URLOpening.hpp"
#include "platform/defaults/DomainFile.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "tests/support/LoggedTexts.hpp"

#include <gtest/gtest.h>

namespace platform::appkit {
namespace {

TEST(URLOpener, RecordsAndLogsEachURLItOpens) {
    const auto before = URLOpener::opened().size();
    // Shell characters in the URL must come back unchanged, both in the record and in the log.
    ASSERT_TRUE(URLOpener::open("https://example.org/$(touch%20x);rm"));
    const auto opened = URLOpener::opened();
    ASSERT_EQ(opened.size(), before + 1);
    EXPECT_EQ(opened.back(), "https://example.org/$(touch%20x);rm");
    const auto logged = testsupport::loggedTexts();
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back(), "open URL https://example.org/$(touch%20x);rm");
}

TEST(LoginItems, TheFlagIsSavedBesideTheSettings) {
    auto& items = LoginItems::shared();
    // Starting disabled needs no login-items.plist left over from an earlier run.
    EXPECT_FALSE(items.isEnabled());
    ASSERT_TRUE(items.setEnabled(true));
    EXPECT_TRUE(items.isEnabled());
    const auto stored =
        defaults::DomainFile(defaults::UserDefaults::configurationFolder() / "login-items.plist")
            .load()
            .values;
    // Enabling writes exactly one value, true, into the file.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.begin()->second, defaults::PlistValue(true));
    ASSERT_TRUE(items.setEnabled(false));
    EXPECT_FALSE(items.isEnabled());
    // Removes the file so the next run starts disabled again.
    std::filesystem::remove(defaults::UserDefaults::configurationFolder() / "login-items.plist");
}

} // namespace
} // namespace platform::appkit
