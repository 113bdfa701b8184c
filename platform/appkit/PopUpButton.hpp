#pragma once

#include "platform/appkit/Button.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::appkit {

// Posted on the default centre, with the menu as object, when a menu sends the action of the
// item the user chose.
inline constexpr const char* kMenuDidSendActionNotification = "NSMenuDidSendActionNotification";

// One entry of a pop-up button's menu.
struct PopUpItem {
    std::string title;
    std::string identifier;
    bool hidden = false;
    bool enabled = true;
};
using PopUpItemPtr = std::shared_ptr<PopUpItem>;

struct PopUpMenu {
    std::vector<PopUpItemPtr> items;
};
using PopUpMenuPtr = std::shared_ptr<PopUpMenu>;

// A button that shows the title of the selected item of its menu and lets the user choose
// another one. Being a button, it answers the button class's focus-ring accessors. Main
// thread only.
class PopUpButton : public Button {
public:
    using Button::Button;

    const PopUpMenuPtr& menu() const { return menu_; }
    // A new menu selects its first item, none when it has none.
    void setMenu(PopUpMenuPtr menu);

    // Selects the item when it is in the menu; selects nothing otherwise.
    void selectItem(const PopUpItemPtr& item);
    PopUpItemPtr selectedItem() const;
    std::optional<std::string> titleOfSelectedItem() const;

    // The user chooses the item at the index in the open menu: an enabled, visible item is
    // selected and the menu reports that it sent the item's action. Returns whether it did.
    bool choose(size_t index);

    // The size the button would take for its selected title.
    Size intrinsicContentSize() const override;

    int bezelStyle = 0;
    int imagePosition = 0;
    bool usesSingleLineMode = false;
    bool autoenablesItems = true;

private:
    PopUpMenuPtr menu_;
    std::weak_ptr<PopUpItem> selected_;
};

} // namespace platform::appkit
