#include "platform/appkit/LoginItems.hpp"
#include "platform/appkit/URLOpening.hpp"
#include "platform/defaults/DomainFile.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/log/SystemLog.hpp"

#include <gtest/gtest.h>

namespace platform::appkit {
namespace {

TEST(URL, ParsesAbsoluteURLsAndRefusesTheRest) {
    struct Case {
        std::string text;
        bool valid;
    };
    for (const auto& c : std::vector<Case>{{"https://example.org/help#dimming", true},
                                           {"mailto:someone@example.org", true},
                                           {"HTTPS://example.org?app=Noctavo", true},
                                           {"", false},
                                           {"no scheme here", false},
                                           {"https://example.org/a b", false},
                                           {"://missing", false},
                                           {"1http://digit.first", false},
                                           {"https:", false},
                                           {"ht tp://x", false}}) {
        EXPECT_EQ(URL::parse(c.text).has_value(), c.valid) << c.text;
    }
    EXPECT_EQ(URL::parse("HTTPS://example.org")->scheme, "https");
}

TEST(URLOpener, RecordsAndLogsEachURLItOpens) {
    const auto before = URLOpener::opened().size();
    const auto url = URL::parse("https://example.org/$(touch%20x);rm");
    ASSERT_TRUE(url);
    ASSERT_TRUE(URLOpener::open(*url));
    const auto opened = URLOpener::opened();
    ASSERT_EQ(opened.size(), before + 1);
    EXPECT_EQ(opened.back(), "https://example.org/$(touch%20x);rm");
    const auto entries = log::SystemLog::shared().captured();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().text, "open URL https://example.org/$(touch%20x);rm");
}

TEST(LoginItems, TheFlagIsSavedBesideTheSettings) {
    auto& items = LoginItems::shared();
    EXPECT_FALSE(items.isEnabled());
    ASSERT_TRUE(items.setEnabled(true));
    EXPECT_TRUE(items.isEnabled());
    const auto stored =
        defaults::DomainFile(defaults::UserDefaults::configurationFolder() / "login-items.plist")
            .load();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.begin()->second, defaults::PlistValue(true));
    ASSERT_TRUE(items.setEnabled(false));
    EXPECT_FALSE(items.isEnabled());
}

} // namespace
} // namespace platform::appkit
