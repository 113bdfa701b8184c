#include "platform/appkit/Window.hpp"
#include "platform/keyboard/LayoutKey.hpp"
#include "platform/render/Image.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/sim/SimulatedKeyboardLayouts.hpp"
#include "platform/ui/HostingView.hpp"
#include "platform/ui/KeyResponder.hpp"
#include "platform/ui/UI.hpp"
#include "tests/platform/ui/Typing.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
namespace {

using keyboard::LayoutKey;
using testing::keyDownEvent;
using testing::typeText;

// Two fields "a" and "b" over a plain rectangle "elsewhere", in a host of their own. The
// fields log the start and end of editing and Return's commit.
class TextFieldTest : public ::testing::Test {
protected:
    void SetUp() override { setAnimationsCompleteImmediately(true); }
    void TearDown() override { setAnimationsCompleteImmediately(false); }

    View field(const std::string& name, const std::shared_ptr<std::string>& text,
               const std::string& title = "Name") {
        auto* log = &this->log;
        return TextField(title,
                         Binding<std::string>([text] { return *text; },
                                              [text](const std::string& v) { *text = v; }),
                         {.onEditingChanged =
                              [log, name](bool editing) {
                                  log->push_back(name + (editing ? " began" : " ended"));
                              },
                          .onCommit = [log, name] { log->push_back(name + " commit"); }})
            .id(name);
    }
    void show() {
        host = std::make_unique<ViewHost>(
            VStack({.spacing = 10},
                   {field("a", a), field("b", b),
                    Rectangle().fill(Color::grayColor()).frame(200, 40).id("elsewhere")})
                .frame({.width = 200}),
            Size{300, 200});
        settle();
    }
    void settle() {
        runtime::ExecutorDriver::shared().runUntilIdle();
        host->update();
    }
    void press(const std::string& id) {
        pressIn(*host, id);
        host->update();
    }
    // A press in the middle of the view with the id, in any host, and what it posts.
    static void pressIn(ViewHost& in, const std::string& id) {
        in.update();
        const auto frame = in.frameOf(id);
        ASSERT_TRUE(frame) << id;
        const Point p{frame->midX(), frame->midY()};
        in.mouseDown(p);
        in.mouseUp(p);
        runtime::ExecutorDriver::shared().runUntilIdle();
    }
    bool key(LayoutKey k, input::ModifierFlags flags = 0) {
        const bool taken = host->keyDown(keyDownEvent(keyboard::qwertyKeyCode(k), flags));
        settle();
        return taken;
    }
    TextFieldReading reading(const std::string& id) {
        const Node* node = host->find(id);
        EXPECT_NE(node, nullptr) << id;
        return node ? readTextField(*node).value_or(TextFieldReading{}) : TextFieldReading{};
    }

    std::shared_ptr<std::string> a = std::make_shared<std::string>();
    std::shared_ptr<std::string> b = std::make_shared<std::string>();
    std::vector<std::string> log;
    std::unique_ptr<ViewHost> host;
};

TEST_F(TextFieldTest, TypedKeysAddTheLayoutsCharacters) {
    show();
    EXPECT_FALSE(typeText(*host, "x")) << "no field edits before a press";
    press("a");
    EXPECT_TRUE(reading("a").isEditing);
    EXPECT_TRUE(typeText(*host, "Hi 5!"));
    EXPECT_EQ(*a, "Hi 5!") << "Shift gives the shifted characters; every key writes the text";
    EXPECT_TRUE(key(LayoutKey::a, input::modifier::command));
    EXPECT_TRUE(key(LayoutKey::leftArrow));
    EXPECT_EQ(*a, "Hi 5!") << "Command keys and keys without a character type nothing";
    EXPECT_EQ(reading("a").text, "Hi 5!");
}

TEST_F(TextFieldTest, TheCurrentLayoutDecidesTheCharacter) {
    sim::SimulatedKeyboardLayouts::shared().selectLayout(keyboard::KeyboardLayout::germanQWERTZ());
    show();
    press("a");
    constexpr uint16_t uUmlautKey = 33, yKeyOfUS = 16;
    host->keyDown(keyDownEvent(uUmlautKey, input::modifier::shift));
    host->keyDown(keyDownEvent(yKeyOfUS));
    EXPECT_EQ(*a, "Üz");
    sim::SimulatedKeyboardLayouts::shared().selectLayout(keyboard::KeyboardLayout::usQWERTY());
}

TEST_F(TextFieldTest, BackspaceRemovesWholeCharacters) {
    struct Case {
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {"ab", "a"}, {"aé", "a"}, {"a€", "a"},    {"a😀", "a"},
        {"😀", ""},   {"", ""},    {"x\xff", "x"}, {"\x80\x80\x80\x80\x80", "\x80"},
    };
    show();
    press("a");
    for (const auto& c : cases) {
        *a = c.before;
        EXPECT_TRUE(key(LayoutKey::delete_));
        EXPECT_EQ(*a, c.after) << "from " << c.before;
    }
    EXPECT_TRUE(reading("a").isEditing) << "Backspace keeps editing";
}

TEST_F(TextFieldTest, ReturnCommitsOnceAndEndsEditing) {
    show();
    press("a");
    typeText(*host, "ok");
    EXPECT_TRUE(key(LayoutKey::return_));
    EXPECT_EQ(log, (std::vector<std::string>{"a began", "a commit", "a ended"}));
    EXPECT_FALSE(reading("a").isEditing);
    EXPECT_FALSE(key(LayoutKey::return_)) << "the field no longer takes keys";
    EXPECT_FALSE(typeText(*host, "z"));
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(*a, "ok");
}

TEST_F(TextFieldTest, EscapeAndTabEndEditingWithoutACommit) {
    for (const auto k : {LayoutKey::escape, LayoutKey::tab}) {
        log.clear();
        show();
        press("a");
        EXPECT_TRUE(key(k)) << keyboard::name(k);
        EXPECT_EQ(log, (std::vector<std::string>{"a began", "a ended"})) << keyboard::name(k);
        EXPECT_FALSE(reading("a").isEditing);
        EXPECT_FALSE(typeText(*host, "z"));
    }
}

TEST_F(TextFieldTest, APressElsewhereEndsEditingAndAPressInsideDoesNot) {
    show();
    press("a");
    press("a");
    EXPECT_EQ(log, (std::vector<std::string>{"a began"})) << "a second press inside";
    press("elsewhere");
    EXPECT_EQ(log, (std::vector<std::string>{"a began", "a ended"}));
    EXPECT_FALSE(typeText(*host, "z"));
    EXPECT_EQ(*a, "");
}

TEST_F(TextFieldTest, OneFieldOfAHostEditsAtATime) {
    show();
    press("a");
    press("b");
    EXPECT_EQ(log, (std::vector<std::string>{"a began", "a ended", "b began"}));
    typeText(*host, "q");
    EXPECT_EQ(*a, "");
    EXPECT_EQ(*b, "q");
    EXPECT_FALSE(reading("a").isEditing);
    EXPECT_TRUE(reading("b").isEditing);
}

TEST_F(TextFieldTest, AnotherKeyResponderTakesTheKeysAway) {
    show();
    press("a");
    int taken = 0;
    host->setKeyResponder(&taken, [&taken](const input::InputEvent&) { ++taken; });
    EXPECT_EQ(log, (std::vector<std::string>{"a began", "a ended"}));
    typeText(*host, "z");
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(*a, "");
}

TEST_F(TextFieldTest, ThePlaceholderShowsOnlyWhileTheTextIsEmpty) {
    show();
    EXPECT_TRUE(reading("a").showsPlaceholder);
    press("a");
    EXPECT_TRUE(reading("a").showsPlaceholder) << "editing an empty field";
    typeText(*host, "x");
    EXPECT_FALSE(reading("a").showsPlaceholder);
    key(LayoutKey::delete_);
    EXPECT_TRUE(reading("a").showsPlaceholder);

    host = std::make_unique<ViewHost>(field("c", a, ""), Size{100, 30});
    settle();
    EXPECT_FALSE(reading("c").showsPlaceholder) << "without a title there is none to show";
}

// The darkest channel drawn inside a rectangle.
int darkest(const render::Image& image, Rect r) {
    int least = 255;
    for (int y = static_cast<int>(r.minY()); y < static_cast<int>(r.maxY()); ++y) {
        for (int x = static_cast<int>(r.minX()); x < static_cast<int>(r.maxX()); ++x) {
            const auto p = image.pixel(x, y);
            least = std::min({least, int(p.red), int(p.green), int(p.blue)});
        }
    }
    return least;
}

TEST_F(TextFieldTest, ThePlaceholderIsGreyAndTheTextIsNot) {
    host = std::make_unique<ViewHost>(field("a", a, "WWW")
                                          .textFieldStyle(plainTextFieldStyle())
                                          .font(Font::system(24, FontWeight::bold))
                                          .background(Color::white()),
                                      Size{160, 40});
    settle();
    const Rect frame = *host->frameOf("a");
    const int placeholder = darkest(host->renderImage(), frame);
    EXPECT_GT(placeholder, 120) << "grey";
    EXPECT_LT(placeholder, 240) << "but drawn";
    *a = "WWW";
    host->setRootView(field("a", a, "WWW")
                          .textFieldStyle(plainTextFieldStyle())
                          .font(Font::system(24, FontWeight::bold))
                          .background(Color::white()));
    settle();
    EXPECT_LT(darkest(host->renderImage(), frame), 60) << "the text in the label colour";
}

TEST_F(TextFieldTest, EditingShowsACaretAtTheEndOfTheText) {
    host = std::make_unique<ViewHost>(field("a", a)
                                          .textFieldStyle(plainTextFieldStyle())
                                          .background(Color::white())
                                          .frame(120, 30),
                                      Size{120, 30});
    *a = "ab";
    settle();
    const auto before = host->renderImage();
    press("a");
    const auto after = host->renderImage();
    // The columns that changed: one narrow band just after the text.
    int first = -1, last = -1;
    for (int x = 0; x < 120; ++x) {
        for (int y = 0; y < 30; ++y) {
            if (!(before.pixel(x, y) == after.pixel(x, y))) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
    }
    const Rect frame = *host->frameOf("a");
    EXPECT_GT(first, frame.minX() + 8) << "after the two letters";
    EXPECT_LT(last, frame.minX() + 24) << "not at the field's end";
    EXPECT_LE(last - first, 2) << "a thin line";
}

TEST_F(TextFieldTest, WithoutAStyleAFieldHasALightBezel) {
    host = std::make_unique<ViewHost>(
        field("a", a).frame({.width = 100}).padding(10).background(Color::white()), Size{120, 40});
    settle();
    const Rect f = *host->frameOf("a");
    const auto image = host->renderImage();
    const auto edge = image.pixel(static_cast<int>(f.minX()), static_cast<int>(f.midY()));
    const auto inside = image.pixel(static_cast<int>(f.minX()) + 2, static_cast<int>(f.midY()));
    EXPECT_EQ(inside.red, 255) << "the text background";
    EXPECT_LT(edge.red, 250) << "a border";
    EXPECT_GT(edge.red, 150) << "a light one";
}

TEST_F(TextFieldTest, ADisabledFieldDoesNotEditAndDisablingEndsEditing) {
    struct Root {
        View content;
        bool disabled;
        View body(Context&) const { return content.disabled(disabled); }
    };
    const View content = field("a", a);
    host = std::make_unique<ViewHost>(View(Root{content, true}), Size{200, 40});
    settle();
    press("a");
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(typeText(*host, "z"));

    host->setRootView(View(Root{content, false}));
    settle();
    press("a");
    host->setRootView(View(Root{content, true}));
    settle();
    EXPECT_EQ(log, (std::vector<std::string>{"a began", "a ended"}));
    EXPECT_FALSE(typeText(*host, "z"));
}

TEST_F(TextFieldTest, RemovingAnEditingFieldEndsItsEditing) {
    struct Root {
        View content;
        bool shown;
        View body(Context&) const { return shown ? content : View(Text("gone")); }
    };
    const View content = field("a", a);
    host = std::make_unique<ViewHost>(View(Root{content, true}), Size{200, 40});
    settle();
    press("a");
    host->setRootView(View(Root{content, false}));
    settle();
    EXPECT_EQ(log, (std::vector<std::string>{"a began", "a ended"}));
    EXPECT_FALSE(typeText(*host, "z"));
}

// A key responder view claims the keys when it turns active, not at every update: a field
// that took the keys from it keeps them, and the responder hears that it lost them.
TEST_F(TextFieldTest, AKeyResponderThatLostTheKeysDoesNotTakeThemBackOnTheNextUpdate) {
    int responderKeys = 0, responderTaken = 0;
    const auto root = [&](int tick) {
        return VStack({field("a", a),
                       KeyResponder(
                           true, [&responderKeys](const input::InputEvent&) { ++responderKeys; },
                           [&responderTaken] { ++responderTaken; }),
                       Text(std::to_string(tick))});
    };
    host = std::make_unique<ViewHost>(root(0), Size{300, 200});
    settle();
    settle(); // the claim follows the first update
    typeText(*host, "x");
    EXPECT_EQ(responderKeys, 1);

    press("a");
    EXPECT_EQ(responderTaken, 1);
    host->setRootView(root(1)); // an update that has nothing to do with the keys
    settle();
    typeText(*host, "q");
    EXPECT_EQ(*a, "q");
    EXPECT_EQ(responderKeys, 1);
}

// The hosting view stops being its window's first responder: the field it shows stops editing
// rather than showing a caret that no key reaches.
TEST_F(TextFieldTest, LosingTheWindowsKeysEndsEditing) {
    struct Accepting final : appkit::View {
        bool acceptsFirstResponder() const override { return true; }
    };
    auto window = std::make_shared<appkit::Window>(Rect::make(0, 0, 300, 100));
    auto hosting = std::make_shared<HostingView>(field("a", a).frame({.width = 200}));
    window->setContentView(hosting);
    auto other = std::make_shared<Accepting>();
    window->frameView()->addSubview(other);
    runtime::ExecutorDriver::shared().runUntilIdle();
    auto& h = hosting->host();
    pressIn(h, "a");
    ASSERT_EQ(window->firstResponder(), hosting);

    ASSERT_TRUE(window->makeFirstResponder(other));
    runtime::ExecutorDriver::shared().runUntilIdle();
    h.update();
    EXPECT_EQ(log, (std::vector<std::string>{"a began", "a ended"}));
    EXPECT_FALSE(readTextField(*h.find("a")).value_or(TextFieldReading{}).isEditing);
}

// A value field over a number, from 0 to 100 with one fraction digit.
class ValueFieldTest : public TextFieldTest {
protected:
    void showValue() {
        auto number = value;
        host = std::make_unique<ViewHost>(
            TextField("Amount",
                      Binding<double>([number] { return *number; },
                                      [number](const double& v) { *number = v; }),
                      decimalFormatter({.fractionDigits = 1, .minimum = 0, .maximum = 100}))
                .id("v")
                .frame({.width = 200}),
            Size{300, 100});
        settle();
    }
    std::shared_ptr<double> value = std::make_shared<double>(10);
};

TEST_F(ValueFieldTest, TheTypedTextBecomesTheValueOnlyWhenEditingEnds) {
    showValue();
    EXPECT_EQ(reading("v").text, "10.0");
    press("v");
    key(LayoutKey::delete_);
    key(LayoutKey::delete_);
    typeText(*host, ".5");
    EXPECT_EQ(reading("v").text, "10.5") << "what was typed shows";
    EXPECT_EQ(*value, 10) << "and is not the value yet";
    key(LayoutKey::escape);
    EXPECT_EQ(*value, 10.5) << "ending editing takes it";
    EXPECT_EQ(reading("v").text, "10.5");
}

TEST_F(ValueFieldTest, RejectedTextLeavesTheValueAndShowsItAgain) {
    showValue();
    press("v");
    for (int i = 0; i < 4; ++i) {
        key(LayoutKey::delete_);
    }
    EXPECT_TRUE(reading("v").showsPlaceholder) << "emptied while editing";
    key(LayoutKey::return_);
    EXPECT_EQ(*value, 10) << "empty text is refused";
    EXPECT_EQ(reading("v").text, "10.0") << "the field shows the value again";
    EXPECT_FALSE(reading("v").showsPlaceholder);
}

// A value field being edited when its window closes, or when its tree leaves the window,
// takes in what was typed rather than dropping it.
TEST_F(ValueFieldTest, TheTypedValueIsKeptWhenTheWindowClosesOrTheTreeLeavesIt) {
    for (const bool closing : {true, false}) {
        *value = 10;
        auto number = value;
        auto window = std::make_shared<appkit::Window>(Rect::make(0, 0, 300, 100));
        auto hosting = std::make_shared<HostingView>(
            TextField("Amount",
                      Binding<double>([number] { return *number; },
                                      [number](const double& v) { *number = v; }),
                      decimalFormatter({.fractionDigits = 1}))
                .id("v")
                .frame({.width = 200}));
        window->setContentView(hosting);
        window->orderFrontRegardless();
        auto& h = hosting->host();
        pressIn(h, "v");
        for (int i = 0; i < 4; ++i) {
            h.keyDown(keyDownEvent(keyboard::qwertyKeyCode(LayoutKey::delete_)));
        }
        typeText(h, "42");
        ASSERT_EQ(*value, 10) << "nothing taken in while editing";
        if (closing) {
            window->close();
        } else {
            window->setContentView(std::make_shared<appkit::View>());
        }
        runtime::ExecutorDriver::shared().runUntilIdle();
        EXPECT_EQ(*value, 42) << (closing ? "closing" : "replaced");
        window->orderOut();
    }
}

TEST_F(ValueFieldTest, AFormatterWithoutFunctionsShowsNothingAndChangesNothing) {
    host = std::make_unique<ViewHost>(
        TextField(
            "Amount",
            Binding<double>([this] { return *value; }, [this](const double& v) { *value = v; }),
            Formatter<double>{})
            .id("v"),
        Size{200, 40});
    settle();
    EXPECT_EQ(reading("v").text, "");
    press("v");
    typeText(*host, "3");
    key(LayoutKey::return_);
    EXPECT_EQ(*value, 10);
}

TEST(DecimalFormatter, WritesAndReadsDecimalNumbers) {
    const auto f = decimalFormatter({.fractionDigits = 2, .minimum = -5, .maximum = 50});
    struct Written {
        double value;
        const char* text;
    };
    for (const auto& c : {Written{3, "3.00"}, Written{-1.005, "-1.00"}, Written{12.346, "12.35"},
                          Written{-0.001, "0.00"}, Written{1e6, "1000000.00"}}) {
        EXPECT_EQ(f.string(c.value), c.text) << c.value;
    }
    struct Read {
        const char* text;
        std::optional<double> value;
    };
    for (const auto& c :
         {Read{"42", 42}, Read{" 7.5 ", 7.5}, Read{"+3", 3}, Read{"-5", -5}, Read{".5", 0.5},
          Read{"50", 50}, Read{"50.01", std::nullopt}, Read{"-5.5", std::nullopt},
          Read{"", std::nullopt}, Read{"  ", std::nullopt}, Read{"4x", std::nullopt},
          Read{"x4", std::nullopt}, Read{"1e1", std::nullopt}, Read{"nan", std::nullopt},
          Read{"inf", std::nullopt}, Read{"1,5", std::nullopt}, Read{"--1", std::nullopt},
          Read{"+-1", std::nullopt}, Read{"++1", std::nullopt}}) {
        EXPECT_EQ(f.value(c.text), c.value) << '"' << c.text << '"';
    }
    EXPECT_EQ(decimalFormatter({}).string(2.5), "2") << "ties to even, no fraction";
    EXPECT_EQ(decimalFormatter({}).string(-0.5), "0") << "a tie that rounds to zero has no sign";
}

} // namespace
} // namespace platform::ui
