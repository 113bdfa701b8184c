/*
 * Runs a DynamicKey recorder inside a panel window that can become key, and feeds it keys through
 * the simulated keyboard. A Keys observable holds the recorded key and the recording flag, and the
 * root view binds DynamicKey to its two published values, so the recorder's writes land in the
 * shared object the tests read. Each test calls showRecorder first; click presses and releases at
 * the recorder, and type sends a key down and up, then settles.
 */
#include "platform/appkit/Application.hpp"
#include "platform/sim/SimulatedKeyboard.hpp"
#include "tests/ui-kit/SliderFixture.hpp"
#include "ui-kit/DynamicKey.hpp"

namespace kelvara::testing {
namespace {

using platform::keyboard::LayoutKey;
using platform::sim::SimulatedKeyboard;

// A recorder in a key panel, fed by the simulated keyboard.
class RecorderPanel : public SliderTest {
protected:
    struct Keys : platform::reactive::ObservableObject {
        platform::reactive::Published<LayoutKey> key{LayoutKey::a, this};
        platform::reactive::Published<bool> recording{false, this};
    };
    void showRecorder() {
        struct Root {
            std::shared_ptr<Keys> keys;
            View body(ui::Context& context) const {
                context.observe(keys);
                // A copy of the shared pointer for the lambdas to capture, so the bindings keep
                // the Keys object alive by themselves.
                auto k = keys;
                return View(DynamicKey{
                                .key = Binding<LayoutKey>([k] { return k->key.get(); },
                                                          [k](const LayoutKey& v) { k->key = v; }),
                                .recording =
                                    Binding<bool>([k] { return k->recording.get(); },
                                                  [k](const bool& v) { k->recording = v; })})
                    .id("recorder")
                    .padding(20);
            }
        };
        panel = PanelWindow::create(KelvaraView(palette::red(), Root{keys}),
                                    platform::appkit::Screen::screens().at(0), std::nullopt);
        panel->allowToBecomeKey = true; // a panel that takes typing, as a settings panel does
        panel->show({.point = Point{100, 100}});
        // The application is activated and the panel made key before settling, so the simulated
        // keys go to this panel.
        platform::appkit::Application::shared().activate(true);
        panel->makeKeyWindow();
        settle();
    }
    void click() {
        press(on("recorder", 0.5));
        release();
    }
    void type(LayoutKey key) {
        SimulatedKeyboard::shared().keyDown(key);
        SimulatedKeyboard::shared().keyUp(key);
        settle();
    }
    // Starts at LayoutKey::a and not recording: the state every test compares against.
    std::shared_ptr<Keys> keys = std::make_shared<Keys>();
};

TEST_F(RecorderPanel, AClickRecordsTheNextAcceptedKeyPress) {
    showRecorder();
    type(LayoutKey::b);
    EXPECT_EQ(keys->key.get(), LayoutKey::a) << "not recording: keys pass by";
    click();
    ASSERT_TRUE(keys->recording.get());
    type(LayoutKey::tab);
    EXPECT_TRUE(keys->recording.get()) << "Tab is not accepted";
    type(LayoutKey::k);
    EXPECT_FALSE(keys->recording.get());
    EXPECT_EQ(keys->key.get(), LayoutKey::k);
    type(LayoutKey::m);
    EXPECT_EQ(keys->key.get(), LayoutKey::k) << "recording ended: later keys are not taken";
}

TEST_F(RecorderPanel, EscapeEndsTheRecordingAndKeepsTheKey) {
    showRecorder();
    click();
    type(LayoutKey::escape);
    EXPECT_FALSE(keys->recording.get());
    EXPECT_EQ(keys->key.get(), LayoutKey::a);
}

} // namespace
} // namespace kelvara::testing
