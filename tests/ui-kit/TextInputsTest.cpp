/*
 * Tests the text inputs in two ways. The Host fixture presses and types straight into a view host,
 * while TextInputPanel reuses SliderTest's simulated desktop to type into a key panel through the
 * simulated keyboard. The helpers press the lower part of a field, send single keys, and read a
 * field's text, editing state and placeholder state. It also checks PaddedTextFieldStyle's
 * padding, its drawing, and the shake it plays on each flip of its flag.
 */
#include "platform/appkit/Application.hpp"
#include "platform/appkit/Window.hpp"
#include "platform/sim/SimulatedKeyboard.hpp"
#include "platform/ui/GeometryEffect.hpp"
#include "tests/platform/ui/Typing.hpp"
#include "tests/ui-kit/HostFixture.hpp"
#include "tests/ui-kit/SliderFixture.hpp"
#include "ui-kit/PaddedTextFieldStyle.hpp"
#include "ui-kit/ShakeEffect.hpp"
#include "ui-kit/TextInputView.hpp"
#include "ui-kit/ValueInputView.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace kelvara::testing {
namespace {

using platform::keyboard::LayoutKey;
using platform::ui::testing::keyDownEvent;
using platform::ui::testing::typeText;

// A press on the field of an input: its lower part, below the label.
void pressField(Host& host, const std::string& id) {
    // The point is centred across the field and 6 points above its bottom edge, so it lands on the
    // field rather than on the label above it. Settling afterwards lets the field start editing
    // before the test reads it.
    const auto f = host.frame(id);
    const platform::Point p{f.midX(), f.maxY() - 6};
    host.host.mouseDown(p);
    host.host.mouseUp(p);
    host.settle();
}

void pressKey(Host& host, LayoutKey key) {
    // The layout key is turned into its QWERTY key code, so the test does not depend on the
    // simulated keyboard layout.
    host.host.keyDown(keyDownEvent(platform::keyboard::qwertyKeyCode(key)));
    host.settle();
}

// A missing node, or a node that cannot be read as a text field, gives a default reading, so the
// checks fail on the values read instead of crashing.
platform::ui::TextFieldReading fieldOf(Host& host, const std::string& id) {
    const auto* node = host.host.find(id);
    return node ? platform::ui::readTextField(*node).value_or(platform::ui::TextFieldReading{})
                : platform::ui::TextFieldReading{};
}

// The formatter keeps one fraction digit and accepts values from 0 to 100. Accepted text becomes
// the value and is shown formatted, so "42" gives 42 shown as "42.0", and surrounding spaces are
// accepted. Anything rejected, including empty text, "150", "-1" and "100.01", leaves the value at
// 10 and brings back "10.0".
TEST(ValueInputView, TypedTextBecomesTheValueOnlyWhenTheFormatterAcceptsIt) {
    struct Case {
        const char* typed;
        double value; // after Return
        const char* shown;
    };
    const Case cases[] = {
        {"42", 42, "42.0"},      {"99.9", 99.9, "99.9"}, {" 0 ", 0, "0.0"},
        {"garbage", 10, "10.0"}, {"4x", 10, "10.0"},     {"", 10, "10.0"},
        {"150", 10, "10.0"},     {"-1", 10, "10.0"},     {"100.01", 10, "10.0"},
    };
    for (const auto& c : cases) {
        auto value = std::make_shared<double>(10);
        Host host(
            View(ValueInputView<double>{"Amount", "0 to 100", bindTo(value),
                                        platform::ui::decimalFormatter(
                                            {.fractionDigits = 1, .minimum = 0, .maximum = 100})})
                .id("input"));
        pressField(host, "input");
        ASSERT_TRUE(fieldOf(host, "input").isEditing) << c.typed;
        // Four deletes clear the four characters of the "10.0" the field starts with.
        for (int i = 0; i < 4; ++i) {
            pressKey(host, LayoutKey::delete_);
        }
        typeText(host.host, c.typed);
        pressKey(host, LayoutKey::return_);
        EXPECT_EQ(*value, c.value) << '"' << c.typed << '"';
        EXPECT_EQ(fieldOf(host, "input").text, c.shown) << '"' << c.typed << '"';
        EXPECT_FALSE(fieldOf(host, "input").isEditing);
    }
}

// Nothing is deleted first, so the typed "5" lands after the shown 1 and the text reads 15. The
// click on the other rectangle ends editing and commits that text without Return.
TEST(ValueInputView, APressElsewhereAlsoTakesTheTypedValue) {
    auto value = std::make_shared<double>(1);
    Host host(ui::VStack({View(ValueInputView<double>{"Amount", "", bindTo(value),
                                                      platform::ui::decimalFormatter({})})
                              .id("input"),
                          ui::Rectangle().frame(100, 30).id("other")}));
    pressField(host, "input");
    typeText(host.host, "5");
    host.click("other");
    EXPECT_EQ(*value, 15);
}

// The binding is written on each keystroke, before Return. The placeholder shows only while the
// text is empty.
TEST(TextInputView, ShowsTheLabelOverAFieldThatWritesAsItIsTyped) {
    auto text = std::make_shared<std::string>();
    Host host(View(TextInputView{"Name", "Your name", bindTo(text)}).id("input"));
    EXPECT_TRUE(fieldOf(host, "input").showsPlaceholder);
    pressField(host, "input");
    typeText(host.host, "Ada");
    EXPECT_EQ(*text, "Ada") << "written while typing";
    pressKey(host, LayoutKey::return_);
    EXPECT_EQ(*text, "Ada");
    EXPECT_FALSE(fieldOf(host, "input").showsPlaceholder);
}

// A field alone, sized to its text, in a style.
platform::Size fieldSize(std::shared_ptr<const platform::ui::TextFieldStyle> style,
                         std::optional<platform::ui::Font> font = std::nullopt) {
    // The constant "Hello" sets the content, and fixedSize makes the frame the field's ideal size,
    // so the size reflects the text plus whatever the style adds.
    View field = platform::ui::TextField("", Binding<std::string>::constant("Hello"))
                     .textFieldStyle(std::move(style));
    if (font) {
        field = field.font(*font);
    }
    Host host(field.fixedSize().id("f"));
    return host.frame("f").size;
}

// The padded style's default is compared with a plain field in the medium 13-point system font.
// The style adds 16 points of width and 8 of height. At size 20 it adds the same width to a plain
// 20-point field, so its size argument sets the font.
TEST(PaddedTextFieldStyle, PadsTheMediumSystemFont) {
    const auto plain = fieldSize(platform::ui::plainTextFieldStyle(),
                                 ui::Font::system(13, ui::FontWeight::medium));
    const auto padded = fieldSize(std::make_shared<PaddedTextFieldStyle>());
    EXPECT_NEAR(padded.width, plain.width + 16, 0.01) << "8 at each side";
    EXPECT_NEAR(padded.height, plain.height + 8, 0.01) << "4 above and below";
    const auto plain20 = fieldSize(platform::ui::plainTextFieldStyle(),
                                   ui::Font::system(20, ui::FontWeight::medium));
    const auto padded20 = fieldSize(std::make_shared<PaddedTextFieldStyle>(20));
    EXPECT_NEAR(padded20.width, plain20.width + 16, 0.01) << "the style's size is the font's";
    EXPECT_GT(padded20.height, padded.height);
}

// Pixel checks on the drawn field. Six points inside the left edge, red is about 255 × 0.9 =
// 229.5. The corner pixel stays white because the corner is rounded, and only the area below the
// field is darkened by shadow. The whole edge area is then compared with the same background built
// by hand.
TEST(PaddedTextFieldStyle, DrawsASoftRoundedBackground) {
    Host host(platform::ui::TextField("", Binding<std::string>::constant(""))
                  .textFieldStyle(std::make_shared<PaddedTextFieldStyle>())
                  .frame({.width = 200})
                  .id("f")
                  .padding(10)
                  .background(Color::white()),
              {260, 60});
    const auto f = host.frame("f");
    const auto inside = host.pixelAt({f.minX() + 6, f.midY()});
    EXPECT_NEAR(inside.red, 255 * 0.9, 6) << "the primary colour at 0.1 over white";
    EXPECT_EQ(host.pixelAt({f.minX() + 0.5, f.minY() + 0.5}).red, 255) << "a rounded corner";
    EXPECT_LT(host.pixelAt({f.midX(), f.maxY() + 1.5}).red, 255) << "the shadow below";
    EXPECT_EQ(host.pixelAt({f.midX(), f.minY() - 3}).red, 255) << "none above";
    // The background drawn on its own: almostBlack at 0.1, blur 3, 2 points down.
    Host expected(View(Color::clear())
                      .frame(f.width(), f.height())
                      .background(ui::RoundedRectangle(6, ui::CornerStyle::continuous)
                                      .fill(Color::primary().opacity(0.1))
                                      .shadow(palette::almostBlack().opacity(0.1), 3, 0, 2))
                      .id("f")
                      .padding(10)
                      .background(Color::white()),
                  {260, 60});
    EXPECT_EQ(besideEdges(host, f), besideEdges(expected, expected.frame("f")));
}

// The first geometry effect at or below the node.
std::vector<double> effectBelow(const ui::Node& node) {
    // Searches depth-first: the node's own values first, then each child in order, returning the
    // first non-empty list.
    if (auto v = ui::presentedEffectValues(node); !v.empty()) {
        return v;
    }
    for (const auto& child : node.children()) {
        if (auto v = effectBelow(*child); !v.empty()) {
            return v;
        }
    }
    return {};
}

// A padded field whose shake flag the test flips.
struct ShakingField {
    bool shake;
    View body(ui::Context&) const {
        return ui::TextField("", Binding<std::string>::constant("Field"))
            .textFieldStyle(
                std::make_shared<PaddedTextFieldStyle>(13, Binding<bool>::constant(shake)))
            .id("field");
    }
    bool operator==(const ShakingField&) const = default;
};

TEST(PaddedTextFieldStyle, EachFlipOfTheShakeShakesTheFieldBothWaysAndBack) {
    // Animations must play over time here, so that the shake can be sampled frame by frame.
    ui::setAnimationsCompleteImmediately(false);
    ui::ViewHost host(View(ShakingField{false}), platform::Size{200, 60});
    host.update();
    for (const bool shake : {true, false}) {
        host.setRootView(View(ShakingField{shake}));
        host.update();
        double least = 0, most = 0;
        // 300 steps of 5 ms cover 1.5 s, and the offset is sampled at every step. least and most
        // start at 0, the resting offset.
        for (int i = 0; i < 300; ++i) {
            ExecutorDriver::shared().advance(5ms);
            host.update();
            const auto v = effectBelow(*host.find("field"));
            // The field must present exactly one geometry effect value at every frame.
            ASSERT_EQ(v.size(), 1u);
            least = std::min(least, ShakeEffect::offsetAt(v[0]));
            most = std::max(most, ShakeEffect::offsetAt(v[0]));
        }
        // A flip in either direction must swing the field about 5 points each way.
        EXPECT_NEAR(least, -5, 0.5) << shake;
        EXPECT_NEAR(most, 5, 0.5) << shake;
        const auto rest = effectBelow(*host.find("field"));
        EXPECT_DOUBLE_EQ(rest.at(0), shake ? 2 : 0) << "position 2 while shaking, else 0";
        EXPECT_NEAR(ShakeEffect::offsetAt(rest.at(0)), 0, 1e-9) << "at rest in place";
    }
}

// A text input in a key panel, typed into on the simulated keyboard.
class TextInputPanel : public SliderTest {
protected:
    // The binding's closures share the fixture's string. The panel is allowed to become key, the
    // application is activated, and the panel is made key, so that the simulated keyboard's events
    // reach it.
    void showInput() {
        auto t = text;
        panel = PanelWindow::create(
            KelvaraView(
                palette::red(),
                View(TextInputView{"Name", "Your name",
                                   Binding<std::string>([t] { return *t; },
                                                        [t](const std::string& v) { *t = v; })})
                    .id("input")
                    .frame({.width = 200})
                    .padding(20)),
            platform::appkit::Screen::screens().at(0), std::nullopt);
        panel->allowToBecomeKey = true;
        panel->show({.point = Point{100, 100}});
        platform::appkit::Application::shared().activate(true);
        panel->makeKeyWindow();
        settle();
    }
    // Presses the same lower part of the field as pressField, but through desktop coordinates.
    void clickField() {
        const Rect f = frameOf("input");
        press({f.midX(), f.maxY() - 6});
        release();
    }
    void type(LayoutKey key, std::vector<platform::keyboard::ModifierKey> modifiers = {}) {
        // Modifiers are held during the press, so Shift with h types "H" and Shift with 1 types
        // "!".
        platform::sim::SimulatedKeyboard::shared().press(key, modifiers);
        settle();
    }
    std::shared_ptr<std::string> text = std::make_shared<std::string>();
};

// A key typed before the click edits nothing. After the click the hosting view is first responder,
// Delete removes the "!", and Return ends editing, so the later "z" goes nowhere.
TEST_F(TextInputPanel, TheKeyboardTypesIntoTheClickedField) {
    showInput();
    type(LayoutKey::x);
    EXPECT_EQ(*text, "") << "no field edits before a click";
    clickField();
    EXPECT_EQ(panel->firstResponder(), panel->contentView()) << "the hosting view takes keys";
    type(LayoutKey::h, {platform::keyboard::ModifierKey::leftShift});
    type(LayoutKey::i);
    type(LayoutKey::one, {platform::keyboard::ModifierKey::rightShift});
    EXPECT_EQ(*text, "Hi!");
    type(LayoutKey::delete_);
    type(LayoutKey::return_);
    type(LayoutKey::z);
    EXPECT_EQ(*text, "Hi") << "Return ended editing";
}

} // namespace
} // namespace kelvara::testing
