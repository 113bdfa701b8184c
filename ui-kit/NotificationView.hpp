#pragma once

#include "platform/ui/Context.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/View.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvara {

// How one line of a notification shows. A line starting with "# " is a heading: the rest,
// as is, in a heavy title font on one line, scaled down to fit. Any other line is short
// Markdown; should the parser give up, the line shows as is without its asterisks. With two
// or more lines, headings get 4 points below, Markdown lines 8 before, plain lines 8 on
// both sides; a line alone gets no padding.
struct NotificationLine {
    enum class Kind { heading, markdown, plain };

    static NotificationLine make(const std::string& line, bool severalLines, double fontSize);
    platform::ui::View view() const;

    Kind kind = Kind::plain;
    platform::ui::Text text;
    platform::ui::EdgeInsets padding;
};

// A card of lines with, when either title is given, a row of a negative button (id "no",
// Command-Space) at the leading end and a positive one (id "yes", Command-Return) at the
// trailing end. The buttons call `buttonAction` with false and true; without an action they
// do nothing. Each line has its own text as id. Lines, titles and action are view state:
// the values the view first appeared with stay.
struct NotificationView {
    NotificationView(std::vector<std::string> lines, std::optional<std::string> yesButtonText,
                     std::optional<std::string> noButtonText,
                     std::function<void(bool)> buttonAction)
        : notificationLines(std::move(lines)), yesButtonText(std::move(yesButtonText)),
          noButtonText(std::move(noButtonText)), buttonAction(std::move(buttonAction)) {}

    platform::ui::View body(platform::ui::Context& context) const;

    std::vector<std::string> notificationLines;
    std::optional<std::string> yesButtonText;
    std::optional<std::string> noButtonText;
    std::function<void(bool)> buttonAction;
    double fontSize = 16;
};

} // namespace kelvara
