/*
 * Turns each action sent by a pop-up button's menu, as posted on the default notification center,
 * into the title of the button's selected item at that moment.
 */
#include "foundation/PopUpSelection.hpp"

#include "platform/notify/NotificationCenter.hpp"

namespace kelvara {

platform::reactive::Publisher<std::optional<std::string>>
selectionPublisher(const std::shared_ptr<platform::appkit::PopUpButton>& button) {
    // The menu is taken once, here, so a menu the button gets later is not observed.
    return platform::notify::NotificationCenter::defaultCenter()
        .publisher(platform::appkit::kMenuDidSendActionNotification, button->menu().get())
        .map([button](const platform::notify::Notification&) -> std::optional<std::string> {
            return button->titleOfSelectedItem();
        });
}

} // namespace kelvara
