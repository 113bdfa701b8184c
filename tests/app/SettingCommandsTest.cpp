/*
 * Checks the console's `default` and `global` commands, which addSettingCommands adds to a
 * simulated console that reads from and writes to string streams. Each test runs console lines and
 * compares the exact answer text with what then sits in the application and global domains of the
 * standard UserDefaults store. The store is read both raw, through `object`, and typed, through
 * Defaults::get. The fixture holds a SettingsScope for the whole of each test.
 */
#include "app/SettingCommands.hpp"

#include "app-frame/SettingsKeys.hpp"
#include "engine/SettingsKeys.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/sim/Console.hpp"
#include "tests/support/SettingsScope.hpp"

#include <gtest/gtest.h>
#include <sstream>

using namespace noctavo;
using platform::defaults::PlistValue;
using platform::defaults::UserDefaults;
namespace Defaults = platform::defaults::Defaults;

namespace {

class SettingCommands : public ::testing::Test {
protected:
    const testsupport::SettingsScope settings;
    std::istringstream in;
    std::ostringstream out;
    // Members are built in declaration order, so `in` and `out` must stay declared above the
    // console that is built on them.
    platform::sim::Console console{in, out};
    UserDefaults& store = UserDefaults::standard();

    // The commands are added before each test body, so every `console.run` below reaches `default`
    // and `global`.
    void SetUp() override { addSettingCommands(console); }
};

// A value Noctavo cannot read as its setting's type is refused with the key and the type,
// and the setting stays as it was.
TEST_F(SettingCommands, ASettingNoctavoReadsTakesOnlyItsType) {
    // A mapping is stored first, so the unreadable `{` line must be shown to leave a real value
    // untouched, not merely an absent one.
    const SplineMappings stored{{"LG", SplineMapping{0.5f, 0.25f}}};
    Defaults::set(SettingsKeys::brightnessSplineMapping(), stored);
    struct Case {
        const char* line;
        const char* answer;
        const char* key;
    } cases[] = {
        {"default adaptLuminance maybe",
         "default: adaptLuminance expects true or false (got maybe)", "adaptLuminance"},
        {"default useOnlyOverlay 1", "default: useOnlyOverlay expects true or false (got 1)",
         "useOnlyOverlay"},
        {"default brightnessSplineMapping {",
         "default: brightnessSplineMapping expects a dictionary of curve points, which a console "
         "line cannot write (got {)",
         "brightnessSplineMapping"},
        {"default displaysExcludedFromAll 37D8832A",
         "default: displaysExcludedFromAll expects a list of display UUIDs, which a console line "
         "cannot write (got 37D8832A)",
         "displaysExcludedFromAll"},
        {"default launchCount 1.5", "default: launchCount expects a whole number (got 1.5)",
         "launchCount"},
        {"default launchCount 9223372036854775808",
         "default: launchCount expects a whole number (got 9223372036854775808)", "launchCount"},
        {"default KeyRepeat fast", "default: KeyRepeat expects a number (got fast)", "KeyRepeat"},
        // The global preferences show through every setting the application reads.
        {"global com.apple.keyboard.fnState on",
         "global: com.apple.keyboard.fnState expects true or false (got on)",
         "com.apple.keyboard.fnState"},
        {"global hideMenubarIcon yes", "global: hideMenubarIcon expects true or false (got yes)",
         "hideMenubarIcon"},
    };
    // For each refused line, the answer must be the exact refusal plus a newline, the application
    // domain must hold what it held before, and the global domain must stay empty for the key,
    // even for the `global` lines.
    for (const auto& c : cases) {
        const auto before = store.object(UserDefaults::Domain::Application, c.key);
        EXPECT_EQ(console.run(c.line), std::string(c.answer) + "\n") << c.line;
        EXPECT_EQ(store.object(UserDefaults::Domain::Application, c.key), before) << c.line;
        EXPECT_EQ(store.object(UserDefaults::Domain::Global, c.key), std::nullopt) << c.line;
    }
    // Read back typed, the mapping still equals the one stored at the start.
    EXPECT_EQ(Defaults::get(SettingsKeys::brightnessSplineMapping()), stored);
}

TEST_F(SettingCommands, AValueOfTheRightTypeIsWrittenAsAnotherProcessWould) {
    // Counts what the useOnlyOverlay publisher sends while `subscription` is held; writing that
    // key once must send exactly one change.
    int changes = 0;
    auto subscription =
        Defaults::publisher(SettingsKeys::useOnlyOverlay()).sink([&changes](const auto&) {
            ++changes;
        });
    // An accepted write answers with an empty string, not even a newline.
    EXPECT_EQ(console.run("default useOnlyOverlay true"), "");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(console.run("default launchCount 16"), "");
    EXPECT_EQ(console.run("default KeyRepeat 2.5"), "");
    EXPECT_EQ(console.run("global com.apple.keyboard.fnState true"), "");
    EXPECT_TRUE(Defaults::get(SettingsKeys::useOnlyOverlay()));
    // Each value reads back with its type: the whole number as 16, and `2.5` raw as a double.
    EXPECT_EQ(Defaults::get(kelvara::SettingsKeys::launchCount()), 16);
    EXPECT_EQ(store.object(UserDefaults::Domain::Application, "KeyRepeat"), PlistValue(2.5));
    EXPECT_TRUE(Defaults::get(SettingsKeys::fnState()));
}

// Another process may store what it likes; the answer says when Noctavo will not see it.
TEST_F(SettingCommands, AKeyNoctavoDoesNotReadIsStoredWithANote) {
    struct Case {
        const char* line;
        const char* answer;
        UserDefaults::Domain domain;
        const char* key;
        PlistValue value;
    } cases[] = {
        {"default fooBar 3", "fooBar stored; Noctavo does not read it",
         UserDefaults::Domain::Application, "fooBar", PlistValue(int64_t{3})},
        {"global AppleLanguage fr", "AppleLanguage stored; Noctavo does not read it",
         UserDefaults::Domain::Global, "AppleLanguage", PlistValue("fr")},
        {"default com.apple.keyboard.fnState true",
         "com.apple.keyboard.fnState stored; Noctavo reads it only from the global preferences "
         "(`global` writes those)",
         UserDefaults::Domain::Application, "com.apple.keyboard.fnState", PlistValue(true)},
    };
    // Each line gets its note, and the value is still stored, typed from the text: `3` as a 64-bit
    // integer, `fr` as a string, `true` as a boolean.
    for (const auto& c : cases) {
        EXPECT_EQ(console.run(c.line), std::string(c.answer) + "\n") << c.line;
        EXPECT_EQ(store.object(c.domain, c.key), c.value) << c.line;
    }
    // The third case stored fnState only in the application domain, so the typed read, which the
    // note says looks only at the global preferences, stays false.
    EXPECT_FALSE(Defaults::get(SettingsKeys::fnState())) << "written where it is not read";
}

} // namespace
