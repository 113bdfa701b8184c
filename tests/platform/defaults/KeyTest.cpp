#include "platform/defaults/Key.hpp"

#include "platform/log/SystemLog.hpp"
#include "tests/support/LoggedTexts.hpp"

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
};

// A stored value a typed key cannot read leaves the key on its default and is said once for
// each value the key holds in turn, however often it is read.
TEST_F(KeyTest, AValueOfTheWrongTypeIsLoggedOncePerValue) {
    Key<bool> flag("flagHoldingOtherThanABool", false, store.get());
    platform::log::SystemLog::shared().clearCaptured();
    for (const PlistValue& stored : {PlistValue("yes"), PlistValue(1), PlistValue(true)}) {
        store->set(flag.name(), stored);
        Defaults::get(flag);
        Defaults::get(flag);
    }
    store->set(flag.name(), 1); // the value said last, once more after another
    Defaults::get(flag);
    EXPECT_FALSE(Defaults::get(flag));
    const std::string wrongType = "the setting \"flagHoldingOtherThanABool\" holds a value of "
                                  "the wrong type; the setting reads as its default";
    EXPECT_EQ(testsupport::loggedTexts(), (std::vector<std::string>{wrongType, wrongType}));
}

// An integer beyond a signed 64-bit one reads as a typed key's type allows: whole where it
// fits, as the nearest double for a key of numbers, and as the default where it does not fit.
TEST_F(KeyTest, AnIntegerBeyondASigned64BitOneReadsAsTheKeysTypeAllows) {
    store->set("largestUnsigned", PlistValue(UINT64_MAX));
    EXPECT_EQ(Defaults::get(Key<uint64_t>("largestUnsigned", 0, store.get())), UINT64_MAX);
    EXPECT_EQ(Defaults::get(Key<double>("largestUnsigned", 0, store.get())), 0x1p64);
    EXPECT_EQ(Defaults::get(Key<int64_t>("largestUnsigned", 7, store.get())), 7);
    EXPECT_EQ(Defaults::get(Key<int>("largestUnsigned", 7, store.get())), 7);
}

// However many entries a stored collection leaves out, the log names the first few and counts
// the rest.
TEST_F(KeyTest, ManyEntriesLeftOutAreLoggedInAFewLines) {
    static int run = 0; // a key of its own each run, as what a key left out is said once
    Key<std::set<std::string>> names("manyNamesOfTheWrongType" + std::to_string(run++), {},
                                     store.get());
    PlistValue::Array stored{"kept"};
    for (int i = 0; i < 25; ++i) {
        stored.push_back(i);
    }
    store->set(names.name(), stored);
    platform::log::SystemLog::shared().clearCaptured();
    EXPECT_EQ(Defaults::get(names), std::set<std::string>{"kept"});
    const auto said = testsupport::loggedTexts();
    ASSERT_EQ(said.size(), 11u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_NE(said[i].find(" at /" + std::to_string(i + 1) + ";"), std::string::npos)
            << said[i];
    }
    EXPECT_NE(said.back().find("15 more"), std::string::npos) << said.back();
}

} // namespace
