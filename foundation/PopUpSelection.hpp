#pragma once

#include "platform/appkit/PopUpButton.hpp"
#include "platform/reactive/Publisher.hpp"

#include <memory>
#include <optional>
#include <string>

namespace kelvara {

// The title of the button's selected item (none when nothing is selected) each time the
// menu the button has now reports that it sent an action. The publisher holds the button.
platform::reactive::Publisher<std::optional<std::string>>
selectionPublisher(const std::shared_ptr<platform::appkit::PopUpButton>& button);

} // namespace kelvara
