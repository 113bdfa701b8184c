#include "platform/defaults/Key.hpp"

#include "platform/log/SystemLog.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

using namespace platform::defaults;

namespace {

// A store of its own, in a folder of its own that goes with the test. A key's reports are said
// once per key name in the process: each test names keys no other test uses.
class KeyTest : public ::testing::Test {
protected:
    std::filesystem::path folder = UserDefaults::configurationFolder() / "keys";
    std::unique_ptr<UserDefaults> store = std::make_unique<UserDefaults>("com.test.keys", folder);

    void TearDown() override {
        store.reset();
        std::filesystem::remove_all(folder);
    }
    static std::vector<std::string> logged() {
        std::vector<std::string> texts;
        for (const auto& entry : platform::log::SystemLog::shared().captured()) {
            texts.push_back(entry.text);
        }
        return texts;
    }
};

// However many entries a stored collection leaves out, the log names the first few and counts
// the rest.
TEST_F(KeyTest, ManyEntriesLeftOutAreLoggedInAFewLines) {
    Key<std::set<std::string>> names("manyNamesOfTheWrongType", {}, store.get());
    PlistValue::Array stored{"kept"};
    for (int i = 0; i < 25; ++i) {
        stored.push_back(i);
    }
    store->set(names.name(), stored);
    platform::log::SystemLog::shared().clearCaptured();
    EXPECT_EQ(Defaults::get(names), std::set<std::string>{"kept"});
    const auto said = logged();
    ASSERT_EQ(said.size(), 11u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_NE(said[i].find(" at /" + std::to_string(i + 1) + ";"), std::string::npos)
            << said[i];
    }
    EXPECT_NE(said.back().find("15 more"), std::string::npos) << said.back();
}

} // namespace
