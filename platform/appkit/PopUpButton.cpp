/*
 * A pop-up button holds its menu strongly but its selection only weakly, so a selected item that
 * is destroyed or taken out of the menu reads as no selection. setMenu, selectItem and choose
 * change the selection. Only choose, the user's pick, checks that the item is visible and enabled
 * and posts the menu-sent-action notification. The shown title and the intrinsic size both come
 * from the selected item's title.
 */
#include "platform/appkit/PopUpButton.hpp"

#include "platform/notify/NotificationCenter.hpp"

#include <algorithm>

namespace platform::appkit {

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
    // An item from another menu, or null, clears the selection rather than keeping the old one.
    selected_ = inMenu ? item : nullptr;
}

PopUpItemPtr PopUpButton::selectedItem() const {
    auto item = selected_.lock();
    // The weak pointer alone is not enough, because an item still alive elsewhere but no longer in
    // the menu must also count as unselected.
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
    // Posted after the selection changes, so an observer that reads selectedItem sees the new
    // item.
    notify::NotificationCenter::defaultCenter().post(kMenuDidSendActionNotification, menu_.get());
    return true;
}

render::TextSpec PopUpButton::titleSpec() const {
    render::TextSpec spec;
    spec.runs = {render::TextRun{titleOfSelectedItem().value_or(""), std::nullopt, std::nullopt}};
    spec.font = graphics::Font::system(13);
    spec.lineLimit = 1;
    return spec;
}

Size PopUpButton::intrinsicContentSize() const {
    // Example: a title that measures 60 wide gives 60 + 2 × 8 = 76 by 22.
    const double title = render::TextEngine::shared().measure(titleSpec(), std::nullopt).width;
    return {title + 2 * kTitleInset, kHeight};
}

} // namespace platform::appkit
