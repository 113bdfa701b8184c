/*
 * Renders a card of message lines with optional Yes and No buttons. Each line is classed as a
 * heading, Markdown or plain text, and lineViews gives repeated lines distinct ids. Titles, lines
 * and the action are read into view state once, and a press reports its choice through that
 * action. The card sits on a translucent material, has a width limit and rounded corners, and is
 * shadowed more in the dark scheme.
 */
#include "ui-kit/NotificationView.hpp"

#include "platform/ui/PlatformView.hpp"
#include "platform/ui/Shape.hpp"
#include "platform/ui/ShortcutButton.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/VisualEffectView.hpp"
#include "ui-kit/FlatButton.hpp"
#include "ui-kit/InlineMarkdown.hpp"
#include "ui-kit/Palette.hpp"

#include <algorithm>
#include <map>
#include <memory>

namespace kelvara {

namespace ui = platform::ui;

namespace {

// The framework's regular material: a translucent tint over what lies behind the card.
struct RegularMaterial {
    // The coordinator holds nothing; the effect view is configured once on creation and never
    // updated.
    struct Coordinator {};
    std::shared_ptr<Coordinator> makeCoordinator() const { return std::make_shared<Coordinator>(); }
    std::shared_ptr<ui::PlatformView> makeView(Coordinator&) const {
        auto view = std::make_shared<ui::VisualEffectView>();
        view->setBlendingMode(ui::VisualEffectView::BlendingMode::withinWindow);
        return view;
    }
    void updateView(ui::PlatformView&, Coordinator&) const {}
};

std::string withoutAsterisks(std::string line) {
    // Plain fallback: asterisks are removed outright, so unparsed emphasis marks do not show.
    std::erase(line, '*');
    return line;
}

// The positive button (id "yes", Command-Return) or the negative one (id "no",
// Command-Space); a press reports which to the action, when there is one.
ui::View choiceButton(const std::string& title, bool positive,
                      const std::function<void(bool)>& action) {
    // The positive button is red and the negative one is a dimmed primary colour.
    const Color color = positive ? palette::red().opacity(0.9) : Color::primary().opacity(0.7);
    const auto style = std::make_shared<FlatButton>(FlatButton::Options{
        .color = color, .textColor = palette::whiteBlack(), .radius = 8, .shadowSize = 0});
    const auto shortcut =
        positive ? ui::KeyboardShortcut::commandReturn() : ui::KeyboardShortcut::commandSpace();
    return ui::Button(
               ui::Text(title).font(ui::Font::system(13, ui::FontWeight::semibold)),
               [action, positive] {
                   // Without an action, a press does nothing.
                   if (action)
                       action(positive);
               },
               shortcut)
        .buttonStyle(style)
        .id(positive ? "yes" : "no");
}

ui::View buttonRow(const std::optional<std::string>& yes, const std::optional<std::string>& no,
                   const std::function<void(bool)>& action) {
    std::vector<ui::View> row;
    // No goes on the left and Yes on the right; the spacer pushes Yes to the trailing edge even
    // when it is alone.
    if (no) {
        row.push_back(choiceButton(*no, false, action));
    }
    row.push_back(ui::Spacer());
    if (yes) {
        row.push_back(choiceButton(*yes, true, action));
    }
    return ui::HStack(std::move(row)).padding(ui::Edge::horizontal, 8);
}

// Each line is identified by its text; a repeated text gets a count so both lines show.
std::vector<ui::View> lineViews(const std::vector<std::string>& lines, double fontSize) {
    std::vector<ui::View> views;
    std::map<std::string, int> seen;
    // Leading and trailing gaps apply only when there are at least two lines.
    const bool several = lines.size() >= 2;
    for (const auto& line : lines) {
        // Lines "OK", "OK" get the ids "OK" and "OK #2".
        const int repeat = seen[line]++;
        const std::string id = repeat == 0 ? line : line + " #" + std::to_string(repeat + 1);
        views.push_back(NotificationLine::make(line, several, fontSize).view().id(id));
    }
    return views;
}

} // namespace

NotificationLine NotificationLine::make(const std::string& line, bool severalLines,
                                        double fontSize) {
    const double gap = severalLines ? 8 : 0;
    // Only "# " followed by text makes a heading; the marker is cut off and the rest is set as a
    // heavy title.
    if (line.starts_with("# ")) {
        return {Kind::heading,
                ui::Text(line.substr(2)).font(ui::Font::title().withWeight(ui::FontWeight::heavy)),
                {.bottom = severalLines ? 4.0 : 0.0}};
    }
    const auto body = ui::Font::system(fontSize);
    // Markdown is tried first; the plain form is used only when the parser gives up.
    if (auto text = markdownText(line)) {
        return {Kind::markdown, text->font(body), {.leading = gap}};
    }
    return {Kind::plain,
            ui::Text(withoutAsterisks(line)).font(body),
            {.leading = gap, .trailing = gap}};
}

ui::View NotificationLine::view() const {
    if (kind == Kind::heading) {
        // A heading is kept to one line and may not be stretched by the aspect ratio.
        return ui::View(text).padding(padding).lineLimit(1).aspectRatio(std::nullopt, false);
    }
    return ui::View(text).padding(padding).allowsTightening(true);
}

ui::View NotificationView::body(ui::Context& context) const {
    // Kept from the first appearance, so later changes to these members do not reach a card that
    // is already showing.
    const auto lines = context.state(notificationLines).get();
    const auto yes = context.state(yesButtonText).get();
    const auto no = context.state(noButtonText).get();
    const auto action = context.state(buttonAction).get();
    const bool dark = context.colorScheme() == ui::ColorScheme::dark;

    auto column = lineViews(lines, fontSize);
    // The button row appears only when at least one title is given.
    if (yes || no) {
        column.push_back(buttonRow(yes, no, action));
    }
    return ui::VStack({.alignment = ui::HorizontalAlignment::leading}, std::move(column))
        .frame({.maxWidth = 500, .alignment = ui::Alignment::leading()})
        .fixedSize(true, false)
        .padding(20)
        .background(ui::Representable(RegularMaterial{}))
        .clipShape(ui::RoundedRectangle(18, ui::CornerStyle::continuous))
        .shadow(palette::almostBlack().opacity(dark ? 0.5 : 0.25), 4, 0, 3)
        .focusable(false)
        .padding(20);
}

} // namespace kelvara
