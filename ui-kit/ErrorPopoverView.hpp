#pragma once

#include "platform/ui/Binding.hpp"
#include "platform/ui/Context.hpp"
#include "platform/ui/View.hpp"

#include <string>

namespace kelvara {

// The message of an error card: plain text, 340 points wide, black.
struct ErrorTextView {
    std::string error;
    platform::ui::View body(platform::ui::Context& context) const;
};

// A popover-sized card with the word "Error", a close button (id "close") and the caller's
// message. Closing the card or taking it away empties the message.
struct ErrorPopoverView {
    platform::ui::Binding<std::string> error;
    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace kelvara
