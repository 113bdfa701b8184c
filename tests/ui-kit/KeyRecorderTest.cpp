/*
 * Tests key recording at three levels: KeyEventHandling's decision on single key-down events, the
 * labels shown for keys, and DynamicKey views inside a Host. Capture wires a handler to shared
 * recording and key values that start at true and z, so a recorded key changes both and a rejected
 * one leaves both, while Escape raises a cancel count. The DynamicKey tests check that the label
 * font follows the surrounding font, that only one recorder records at a time under one EnvState,
 * and that a text field taking the keys ends recording. The bound flags live outside the tree, so
 * the helpers rebuild the root view for the views to read them again.
 */
#include "platform/input/ModifierFlags.hpp"
#include "tests/ui-kit/HostFixture.hpp"
#include "ui-kit/DynamicKey.hpp"
#include "ui-kit/KeyEventHandling.hpp"

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace kelvara::testing {
namespace {

namespace ui = platform::ui;
namespace modifier = platform::input::modifier;
using platform::appkit::Event;
using platform::appkit::EventType;
using K = LayoutKey;

// A bare key-down event; the other Event fields keep their defaults.
Event keyDown(uint16_t code, platform::input::ModifierFlags flags = 0) {
    Event e;
    e.type = EventType::keyDown;
    e.keyCode = code;
    e.modifierFlags = flags;
    return e;
}

// A recorder's state: recording, its key and how often Escape cancelled.
struct Capture {
    // recording and key are declared before handler, so they exist when bindTo captures them; the
    // cancel callback captures this, so a Capture must stay where it was built.
    explicit Capture(std::optional<std::set<K>> allowed = std::nullopt)
        : recording(std::make_shared<bool>(true)),
          key(std::make_shared<K>(K::z)), handler{bindTo(recording), bindTo(key),
                                                  std::move(allowed), [this] { ++cancels; }} {}
    std::shared_ptr<bool> recording;
    std::shared_ptr<K> key;
    int cancels = 0;
    KeyEventHandling handler;
};

TEST(KeyEventHandling, TheDefaultRuleAcceptsDigitsAndLettersOnly) {
    struct Case {
        Event event;
        bool recorded;
        K expected;
    };
    const Case cases[] = {
        {keyDown(0), true, K::a},                    // a
        {keyDown(18), true, K::one},                 // 1
        {keyDown(0, modifier::shift), true, K::a},   // A: lower-cased first
        {keyDown(0, modifier::command), true, K::a}, // the modifier is not recorded
        {keyDown(18, modifier::shift), false, K::z}, // Shift-1 types "!"
        {keyDown(18, modifier::shift | modifier::command), false, K::z}, // still "!"
        {keyDown(18, modifier::option), true, K::one},   // only Shift changes the character
        {keyDown(122, modifier::function), false, K::z}, // F1
        {keyDown(123, modifier::function), false, K::z}, // an arrow
        {keyDown(36), false, K::z},                      // Return
        {keyDown(48), false, K::z},                      // Tab
        {keyDown(49), false, K::z},                      // the space bar
        {keyDown(200), false, K::z},                     // no key has this code
    };
    for (const Case& c : cases) {
        Capture capture;
        EXPECT_TRUE(capture.handler.keyDown(c.event)) << c.event.keyCode << ": always consumed";
        // recording turns false exactly when the key was recorded.
        EXPECT_EQ(*capture.recording, !c.recorded) << c.event.keyCode;
        EXPECT_EQ(*capture.key, c.expected) << c.event.keyCode;
    }
}

TEST(KeyEventHandling, AnAllowedSetDecidesEvenForKeysWithoutACharacter) {
    const std::set<K> allowed{K::leftArrow, K::f1, K::escape};
    struct Case {
        Event event;
        bool recorded;
        K expected;
    };
    const Case cases[] = {
        {keyDown(123, modifier::function), true, K::leftArrow},
        {keyDown(122, modifier::function), true, K::f1},
        {keyDown(0), false, K::z}, // a letter outside the set
    };
    for (const Case& c : cases) {
        // With a set given, the set alone decides: even a letter, which the default rule takes, is
        // refused.
        Capture capture(allowed);
        EXPECT_TRUE(capture.handler.keyDown(c.event));
        EXPECT_EQ(*capture.recording, !c.recorded) << c.event.keyCode;
        EXPECT_EQ(*capture.key, c.expected) << c.event.keyCode;
    }
}

TEST(KeyEventHandling, EscapeEndsWithoutRecordingEvenWhenAllowed) {
    // Once without a set and once with Escape allowed outright.
    for (const auto& allowed :
         {std::optional<std::set<K>>(), std::optional<std::set<K>>({K::escape})}) {
        Capture capture(allowed);
        EXPECT_TRUE(capture.handler.keyDown(keyDown(KeyEventHandling::kEscapeKeyCode)));
        EXPECT_FALSE(*capture.recording);
        EXPECT_EQ(*capture.key, K::z);
        // The cancel callback runs once for one Escape.
        EXPECT_EQ(capture.cancels, 1);
    }
}

TEST(KeyLabels, CapsShowCharactersInCapitalsAndSymbolsForReturnAndSpace) {
    EXPECT_EQ(keyCapLabel(K::a), "A");
    EXPECT_EQ(keyCapLabel(K::one), "1");
    EXPECT_EQ(keyCapLabel(K::return_), "⏎");
    EXPECT_EQ(keyCapLabel(K::space), "⎵");
    EXPECT_EQ(keyCapLabel(K::f1), "F1") << "no character: the name in capitals";
    // keyLabel takes a raw key code, while keyCapLabel takes a LayoutKey.
    EXPECT_EQ(keyLabel(0), "a") << "the layout's character, not upper-cased";
    EXPECT_EQ(keyLabel(36), "⏎");
    EXPECT_EQ(keyLabel(500), "") << "no key has this code";
}

TEST(DynamicKey, TheLabelIsTheSurroundingFontMadeMonospaced) {
    struct Case {
        std::optional<ui::Font> surrounding;
        ui::Font expected;
    };
    using ui::FontDesign;
    using ui::FontWeight;
    const Case cases[] = {
        {std::nullopt, ui::Font::system(13, FontWeight::bold, FontDesign::monospaced)},
        {ui::Font::system(24), ui::Font::system(24, FontWeight::regular, FontDesign::monospaced)},
        {ui::Font::system(9, FontWeight::heavy, FontDesign::rounded),
         ui::Font::system(9, FontWeight::heavy, FontDesign::monospaced)},
    };
    for (const Case& c : cases) {
        View recorder = View(DynamicKey{.key = Binding<K>::constant(K::w)}).id("recorder");
        // With no surrounding font the expected label is bold monospaced at 13.
        Host host(c.surrounding ? recorder.font(*c.surrounding) : recorder);
        // A separate host lays out a plain Text in the expected font to measure against; for a
        // label 20 wide and 16 high, the recorder must be 36 by 24.
        Host label(ui::Text("W").font(c.expected).id("label"));
        // The face pads the label by 8 at the sides and 4 above and below.
        EXPECT_NEAR(host.frame("recorder").width(), label.frame("label").width() + 16, 0.01)
            << c.expected.size;
        EXPECT_NEAR(host.frame("recorder").height(), label.frame("label").height() + 8, 0.01)
            << c.expected.size;
    }
}

// Two recorders "first" and "second" under one EnvState.
struct Recorders {
    // Both recorders share one key but each has its own recording flag.
    Recorders()
        : first(std::make_shared<bool>(false)), second(std::make_shared<bool>(false)),
          key(std::make_shared<K>(K::a)),
          host(ui::HStack(
              {View(DynamicKey{.key = bindTo(key), .recording = bindTo(first)}).id("first"),
               View(DynamicKey{.key = bindTo(key), .recording = bindTo(second)}).id("second")})) {}
    // The bound flags changed outside the tree: the parent evaluates again.
    void refresh() {
        // host.env is attached again so both recorders keep sharing the one EnvState.
        host.host.setRootView(
            ui::HStack(
                {View(DynamicKey{.key = bindTo(key), .recording = bindTo(first)}).id("first"),
                 View(DynamicKey{.key = bindTo(key), .recording = bindTo(second)}).id("second")})
                .environmentObject(host.env));
        host.settle();
    }
    std::shared_ptr<bool> first, second;
    std::shared_ptr<K> key;
    Host host;
};

TEST(DynamicKey, OneRecorderAtATimeUnderOneEnvState) {
    Recorders r;
    r.host.click("first");
    // Each click is followed by refresh, since the click writes through the binding but the views
    // read the flags only when the tree is rebuilt.
    r.refresh();
    EXPECT_TRUE(*r.first);
    EXPECT_TRUE(r.host.env->recording.get()) << "announced through the EnvState";
    r.host.click("second");
    r.refresh();
    EXPECT_FALSE(*r.first) << "the active recorder ends";
    EXPECT_FALSE(*r.second) << "the second stays idle";
    EXPECT_FALSE(r.host.env->recording.get());
    r.host.click("second");
    r.refresh();
    EXPECT_TRUE(*r.second) << "a further click starts it";
    r.host.click("second");
    r.refresh();
    EXPECT_FALSE(*r.second) << "a click while recording ends it";
    EXPECT_EQ(*r.key, K::a) << "and keeps the key";
}

// A text field in the recorder's tree takes the keys: the recording ends and, with it, the
// recorder's claim on the keys, so typing reaches the field and not the recorder.
TEST(DynamicKey, AFieldThatTakesTheKeysEndsTheRecording) {
    const auto recording = std::make_shared<bool>(false);
    const auto key = std::make_shared<K>(K::a);
    const auto text = std::make_shared<std::string>();
    // A lambda, so the same tree is built for the Host and again for each refresh.
    const auto root = [&] {
        return ui::HStack(
            {View(DynamicKey{.key = bindTo(key), .recording = bindTo(recording)}).id("recorder"),
             ui::TextField("Name", bindTo(text)).frame({.width = 100}).id("field")});
    };
    Host host(root());
    const auto refresh = [&] {
        host.host.setRootView(root().environmentObject(host.env));
        host.settle();
        host.settle();
    };
    host.click("recorder");
    refresh();
    ASSERT_TRUE(*recording);

    host.click("field");
    // Read before any refresh: clicking the field alone ends the recording.
    EXPECT_FALSE(*recording);
    refresh();
    // Sent to the host rather than to a handler, so it goes to whichever view is taking the keys.
    host.host.keyDown(keyDown(12)); // q
    host.settle();
    EXPECT_EQ(*text, "q");
    EXPECT_EQ(*key, K::a) << "the recorder took nothing";
    EXPECT_FALSE(host.env->recording.get());
}

} // namespace
} // namespace kelvara::testing
