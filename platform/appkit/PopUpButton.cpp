#include "platform/appkit/PopUpButton.hpp"

#include "platform/notify/NotificationCenter.hpp"

#include <algorithm>

namespace platform::appkit {

namespace {
// A system font's average advance and the bezel's room for the arrows.
constexpr double kCharacterWidth = 7;
constexpr double kChrome = 30;
constexpr double kHeight = 22;
} // namespace

void PopUpButton::setMenu(PopUpMenuPtr menu) {
    menu_ = std::move(menu);
    selected_.reset();
    if (menu_ && !menu_->items.empty()) {
        selected_ = menu_->items.front();
    }
}

void PopUpButton::selectItem(const PopUpItemPtr& item) {
    const bool inMenu =
        menu_ && item &&
        std::find(menu_->items.begin(), menu_->items.end(), item) != menu_->items.end();
    selected_ = inMenu ? item : nullptr;
}

PopUpItemPtr PopUpButton::selectedItem() const {
    auto item = selected_.lock();
    if (!item || !menu_ ||
        std::find(menu_->items.begin(), menu_->items.end(), item) == menu_->items.end()) {
        return nullptr; // removed from the menu since
    }
    return item;
}

std::optional<std::string> PopUpButton::titleOfSelectedItem() const {
    if (const auto item = selectedItem()) {
        return item->title;
    }
    return std::nullopt;
}

bool PopUpButton::choose(size_t index) {
    if (!menu_ || index >= menu_->items.size()) {
        return false;
    }
    const auto& item = menu_->items[index];
    if (item->hidden || !item->enabled) {
        return false;
    }
    selected_ = item;
    notify::NotificationCenter::defaultCenter().post(kMenuDidSendActionNotification, menu_.get());
    return true;
}

Size PopUpButton::intrinsicContentSize() const {
    const auto title = titleOfSelectedItem().value_or("");
    return {static_cast<double>(title.size()) * kCharacterWidth + kChrome, kHeight};
}

} // namespace platform::appkit
