/*
 * Tests settingBinding, which gives a view a read/write binding to a defaults key. Reader's body
 * counts its evaluations and hands the binding out through a pointer. A test can therefore drive
 * the binding, then call host.update to see whether the view was evaluated again. A write from
 * another process makes the next update evaluate the view again with the new value. Writes through
 * the binding reach the key's publisher at once and in order, and two of them cost only a single
 * evaluation.
 */
#include "foundation/SettingBinding.hpp"

#include "platform/defaults/UserDefaults.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/ui/UI.hpp"
#include "tests/support/SettingsScope.hpp"

#include <gtest/gtest.h>

namespace {

namespace Defaults = platform::defaults::Defaults;
using platform::defaults::Key;
using platform::defaults::UserDefaults;
using namespace platform::ui;

// Function-local static, so the key is built on first use rather than during static
// initialization.
const Key<bool>& flagKey() {
    static const Key<bool> key("testFlag", false);
    return key;
}

// Shows the key's value and hands its binding out, counting evaluations.
struct Reader {
    int* evaluations;
    Binding<bool>* binding;
    View body(Context& context) const {
        ++*evaluations;
        *binding = kelvara::settingBinding(context, flagKey());
        return Text(binding->get() ? "on" : "off");
    }
};

TEST(SettingBinding, ReadsTheStoreAndEvaluatesAgainOnAnOutsideChange) {
    const testsupport::SettingsScope settings;
    int evaluations = 0;
    Binding<bool> binding;
    ViewHost host(Reader{&evaluations, &binding});
    host.update();
    EXPECT_EQ(evaluations, 1);
    EXPECT_FALSE(binding.get());
    UserDefaults::standard().setFromAnotherProcess(UserDefaults::Domain::Application, "testFlag",
                                                   true);
    host.update();
    EXPECT_EQ(evaluations, 2);
    EXPECT_TRUE(binding.get());
}

TEST(SettingBinding, WritesNotifyTheKeysSubscribers) {
    const testsupport::SettingsScope settings;
    int evaluations = 0;
    Binding<bool> binding;
    ViewHost host(Reader{&evaluations, &binding});
    host.update();
    std::vector<bool> heard;
    auto token =
        Defaults::publisher(flagKey()).sink([&](const platform::defaults::KeyChange<bool>& change) {
            heard.push_back(change.newValue);
        });
    binding.set(true);
    binding.set(false);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    EXPECT_FALSE(Defaults::get(flagKey()));
    host.update();
    EXPECT_EQ(evaluations, 2); // both writes in one evaluation
}

} // namespace
