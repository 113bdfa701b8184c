/*
 * Tests NotificationLine::make, which turns a raw line into a kind, the text shown and a padding,
 * and NotificationView, which stacks those lines in a card with optional yes and no buttons. The
 * buttons can also be pressed with command-Return and command-Space. Host lays the card out, and
 * frames are looked up by each line's raw text or by the ids "yes" and "no". Key events go through
 * host.keyDown, whose return value shows whether a shortcut was handled. The shadow test rebuilds
 * the card from a VisualEffectBlur and compares pixels against it.
 */
#include "ui-kit/NotificationView.hpp"

#include "foundation/VisualEffectBlur.hpp"
#include "tests/platform/ui/Printers.hpp"
#include "tests/ui-kit/HostFixture.hpp"
#include "ui-kit/Palette.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvara::testing {
namespace {

namespace ui = platform::ui;
using platform::ui::View;
using Kind = NotificationLine::Kind;

// Builds a key-down event carrying only the command modifier, which is how the tests reach the
// card's shortcuts.
platform::input::InputEvent commandKey(uint16_t keyCode) {
    platform::input::InputEvent event;
    event.type = platform::input::EventType::keyDown;
    event.keyCode = keyCode;
    event.modifierFlags = platform::input::modifier::command;
    return event;
}
// Key codes the tests use for Return and Space.
constexpr uint16_t kReturn = 36;
constexpr uint16_t kSpace = 49;

TEST(NotificationLine, SplitsHeadingsFromMarkdownAndPadsOnlyWhenThereAreSeveralLines) {
    struct Case {
        std::string line;
        bool several;
        Kind kind;
        std::string shown;
        ui::EdgeInsets padding;
    };
    // Only "# " followed by a space makes a heading, whose text is shown without markdown parsing.
    // Other lines are parsed as markdown, so "*now*" loses its asterisks. Padding appears only
    // when there are several lines: 4 below a heading, 8 leading for other lines.
    const std::vector<Case> cases = {
        {"# Update", true, Kind::heading, "Update", {.bottom = 4}},
        {"# Update", false, Kind::heading, "Update", {}},
        {"# **not** parsed", true, Kind::heading, "**not** parsed", {.bottom = 4}},
        {"#Update", true, Kind::markdown, "#Update", {.leading = 8}},
        {"#Update", false, Kind::markdown, "#Update", {}},
        {"Dim *now*", true, Kind::markdown, "Dim now", {.leading = 8}},
        {"Dim *now*", false, Kind::markdown, "Dim now", {}},
    };
    for (const auto& c : cases) {
        // The last argument, 16, is the font size used for non-heading lines.
        const auto line = NotificationLine::make(c.line, c.several, 16);
        EXPECT_EQ(line.kind, c.kind) << c.line;
        EXPECT_EQ(line.text.string(), c.shown) << c.line;
        EXPECT_EQ(line.padding.top, c.padding.top) << c.line;
        EXPECT_EQ(line.padding.leading, c.padding.leading) << c.line;
        EXPECT_EQ(line.padding.bottom, c.padding.bottom) << c.line;
        EXPECT_EQ(line.padding.trailing, c.padding.trailing) << c.line;
    }
}

TEST(NotificationLine, HeadingsUseTheHeavyTitleFontAndOtherLinesTheGivenSize) {
    const auto heading = NotificationLine::make("# Hi", true, 16);
    ASSERT_FALSE(heading.text.pieces().empty());
    const auto headingFont = heading.text.pieces().front().font;
    ASSERT_TRUE(headingFont.has_value());
    EXPECT_EQ(headingFont->size, ui::Font::title().size);
    EXPECT_EQ(headingFont->weight, ui::FontWeight::heavy);

    const auto body = NotificationLine::make("**Hi** there", true, 16);
    for (const auto& piece : body.text.pieces()) {
        ASSERT_TRUE(piece.font.has_value()) << piece.text;
        EXPECT_EQ(piece.font->size, 16) << piece.text;
    }
    // Bold from the markdown shows in the piece's weight field, while the size of 16 is still set
    // on its font.
    EXPECT_EQ(body.text.pieces().front().weight, ui::FontWeight::bold);
}

TEST(NotificationView, ShowsEachLineTopToBottom) {
    // With no button titles and no action, no buttons are made, which the null lookups check.
    Host host(
        View(NotificationView({"# Title", "First", "Second"}, std::nullopt, std::nullopt, nullptr)),
        {700, 400});
    // A line's frame is looked up by its raw text, including the "# " of the heading.
    const auto title = host.frame("# Title");
    const auto first = host.frame("First");
    const auto second = host.frame("Second");
    EXPECT_LT(title.maxY(), first.minY() + 0.01);
    EXPECT_LT(first.maxY(), second.minY() + 0.01);
    EXPECT_GT(title.height(), first.height()) << "the heading is in the larger title font";
    EXPECT_EQ(host.host.find("yes"), nullptr);
    EXPECT_EQ(host.host.find("no"), nullptr);
}

TEST(NotificationView, TheTwoShortcutsAndClicksReportTheChoice) {
    std::vector<bool> choices;
    Host host(View(NotificationView({"Apply?"}, "Yes", "No",
                                    [&choices](bool yes) { choices.push_back(yes); })),
              {700, 400});
    // Return answers yes and Space answers no, and each returns true when handled. The clicks that
    // follow append in order, giving true, false, true, false.
    EXPECT_TRUE(host.host.keyDown(commandKey(kReturn)));
    EXPECT_TRUE(host.host.keyDown(commandKey(kSpace)));
    host.click("yes");
    host.click("no");
    EXPECT_EQ(choices, (std::vector<bool>{true, false, true, false}));
    EXPECT_LT(host.frame("no").maxX(), host.frame("yes").minX()) << "no leads, yes trails";
}

TEST(NotificationView, EachButtonShowsOnlyWithItsTitleAtItsEnd) {
    std::vector<bool> choices;
    const auto record = [&choices](bool yes) { choices.push_back(yes); };
    {
        // Only the yes title is given, so only the yes button and the Return shortcut exist.
        Host host(View(NotificationView({"A longer first line of text", "Second line"}, "Yes",
                                        std::nullopt, record)),
                  {700, 400});
        EXPECT_EQ(host.host.find("no"), nullptr);
        EXPECT_GT(host.frame("yes").minX(), host.frame("Second line").maxX())
            << "the positive button sits at the trailing end";
        // Without a no button, command-Space is left unhandled.
        EXPECT_FALSE(host.host.keyDown(commandKey(kSpace)));
        EXPECT_TRUE(host.host.keyDown(commandKey(kReturn)));
    }
    {
        Host host(View(NotificationView({"A longer first line of text", "Second line"},
                                        std::nullopt, "No", record)),
                  {700, 400});
        EXPECT_EQ(host.host.find("yes"), nullptr);
        EXPECT_LT(host.frame("no").maxX(), host.frame("A longer first line of text").midX())
            << "the negative button sits at the leading end";
        // Without a yes button, command-Return is left unhandled.
        EXPECT_FALSE(host.host.keyDown(commandKey(kReturn)));
        EXPECT_TRUE(host.host.keyDown(commandKey(kSpace)));
    }
    // One choice is recorded from each block: true from Return in the first and false from Space
    // in the second.
    EXPECT_EQ(choices, (std::vector<bool>{true, false}));
}

TEST(NotificationView, WithoutTitlesTheShortcutsDoNothingAndWithoutActionButtonsAreInert) {
    int calls = 0;
    {
        // With no titles, neither shortcut is handled and the action is never called.
        Host host(View(NotificationView({"Just news"}, std::nullopt, std::nullopt,
                                        [&calls](bool) { ++calls; })));
        EXPECT_FALSE(host.host.keyDown(commandKey(kReturn)));
        EXPECT_FALSE(host.host.keyDown(commandKey(kSpace)));
    }
    EXPECT_EQ(calls, 0);
    // A null action with both titles still shows buttons, and a click or a shortcut is still
    // reported as handled.
    Host host(View(NotificationView({"Ask"}, "Yes", "No", nullptr)));
    host.click("yes");
    host.click("no");
    EXPECT_TRUE(host.host.keyDown(commandKey(kReturn)));
    EXPECT_NE(host.host.find("yes"), nullptr) << "the buttons still show";
}

TEST(NotificationView, TheCardCastsASoftShadowDownward) {
    // The material card drawn with the same shadow on its own gives the expected pixels.
    struct Case {
        ui::ColorScheme scheme;
        double opacity;
    };
    // The shadow opacity depends on the scheme: 0.25 in light, 0.5 in dark.
    for (const Case c : {Case{ui::ColorScheme::light, 0.25}, Case{ui::ColorScheme::dark, 0.5}}) {
        Host host(View(NotificationView({"Hello there"}, std::nullopt, std::nullopt, nullptr))
                      .id("n")
                      .background(Color::white()),
                  {400, 200}, c.scheme);
        // The card sits 20 points inside the hosted view on every side.
        const auto card = ui::insetBy(host.frame("n"), 20, 20);
        VisualEffectBlur material;
        material.blendingMode = VisualEffectBlur::BlendingMode::withinWindow;
        // The reference is a blur material clipped to a continuous rounded rectangle of radius 18,
        // shadowed in almostBlack with radius 4 and an offset of 3 downward, padded by 20 like the
        // card.
        Host expected(View(material)
                          .frame(card.width(), card.height())
                          .clipShape(ui::RoundedRectangle(18, ui::CornerStyle::continuous))
                          .shadow(palette::almostBlack().opacity(c.opacity), 4, 0, 3)
                          .padding(20)
                          .id("n")
                          .background(Color::white()),
                      {400, 200}, c.scheme);
        EXPECT_EQ(besideEdges(host, card),
                  besideEdges(expected, ui::insetBy(expected.frame("n"), 20, 20)))
            << c.opacity;
    }
}

TEST(NotificationView, KeepsTheLinesItFirstAppearedWith) {
    // The card is wrapped in a VStack so that replacing the root view rebuilds it with a different
    // line.
    const auto card = [](std::string line) {
        return ui::VStack(
            {View(NotificationView({std::move(line)}, std::nullopt, std::nullopt, nullptr))});
    };
    Host host(card("First"));
    host.host.setRootView(card("Replaced").environmentObject(host.env));
    host.settle();
    // The first line stays after the replacement, so the card keeps the lines it was first built
    // with.
    EXPECT_NE(host.host.find("First"), nullptr);
    EXPECT_EQ(host.host.find("Replaced"), nullptr);
}

TEST(NotificationView, CardsOfOneToFourLinesShowTheHeadingAndButtonsWhole) {
    const auto titleText = [](const std::string& title) {
        return ui::Text(title).font(ui::Font::system(13, ui::FontWeight::semibold));
    };
    // A button is its title with 8 points on either side and 4 above and below.
    const auto buttonSize = [&](const std::string& title) {
        const auto text = ui::ViewHost(titleText(title)).fittingSize();
        return platform::Size{text.width + 16, text.height + 8};
    };
    // The heading's expected size is its fitting size in the heavy title font on one line.
    const auto heading = ui::ViewHost(ui::Text("Brightness")
                                          .font(ui::Font::title().withWeight(ui::FontWeight::heavy))
                                          .lineLimit(1))
                             .fittingSize();
    const std::vector<std::vector<std::string>> cards = {
        {"# Brightness"},
        {"# Brightness", "Dimmed"},
        {"# Brightness", "Adapted to the **built-in** display", "Undo?"},
        {"# Brightness", "Dimmed", "to 40%", "Keep it?"},
    };
    for (const auto& lines : cards) {
        const View card(NotificationView(lines, "Yes", "Cancel", nullptr));
        // As the notification panel shows it, at its own size, and with room to spare.
        for (const auto size : {ui::ViewHost(card).fittingSize(), platform::Size{700, 400}}) {
            Host host(card, size);
            // From two lines on, the heading gets 4 points of bottom padding, matching
            // NotificationLine's padding for several lines.
            const double below = lines.size() >= 2 ? 4 : 0;
            EXPECT_EQ(host.frame("# Brightness").size,
                      (platform::Size{heading.width, heading.height + below}))
                << lines.size() << " lines";
            EXPECT_EQ(host.frame("yes").size, buttonSize("Yes")) << lines.size() << " lines";
            EXPECT_EQ(host.frame("no").size, buttonSize("Cancel")) << lines.size() << " lines";
        }
    }
}

// Lines wider than the card's 500 points wrap inside it: the card grows to hold them, with the
// heading and the buttons 20 points inside its edges.
TEST(NotificationView, LongLinesWrapInsideTheCard) {
    const std::vector<std::string> longLines = {
        "The built-in display is dimmed below its lowest level, and it stays so until you move "
        "the slider again",
        "The external display follows the master slider through a curve it learned from the "
        "changes you made to it",
        "Adapting to the screen's contents needs the permission to record the screen, which you "
        "can give in the settings",
    };
    for (const auto& line : longLines) {
        // Each line must be wider than 500 points at size 16, or the test would not exercise
        // wrapping.
        ASSERT_GT(ui::ViewHost(ui::Text(line).font(ui::Font::system(16))).fittingSize().width, 500);
    }
    // The card is tried with one long line and with three.
    for (const size_t count : {1u, 3u}) {
        std::vector<std::string> lines = {"# Brightness"};
        lines.insert(lines.end(), longLines.begin(), longLines.begin() + count);
        const View card = View(NotificationView(lines, "Yes", "Cancel", nullptr)).id("n");
        Host host(card, ui::ViewHost(card).fittingSize());
        // The card lies 20 points inside the view; its lines and buttons 20 points inside it.
        const auto inside = ui::insetBy(host.frame("n"), 40, 40);
        EXPECT_EQ(host.frame("# Brightness").minY(), inside.minY()) << count << " lines";
        EXPECT_EQ(host.frame("yes").maxY(), inside.maxY()) << count << " lines";
        auto ids = lines;
        ids.insert(ids.end(), {"yes", "no"});
        for (const auto& id : ids) {
            // A union equal to the inset rectangle means the line or button lies entirely inside
            // it.
            EXPECT_EQ(ui::unionOf(inside, host.frame(id)), inside) << count << " lines: " << id;
        }
    }
}

} // namespace
} // namespace kelvara::testing
