#pragma once

#include "platform/appkit/Button.hpp"
#include "platform/render/TextEngine.hpp"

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

    // The selected title as the button shows it: one line in the control font, set in by
    // `kTitleInset` from either end of the bezel, on a bezel `kHeight` high.
    render::TextSpec titleSpec() const;
    static constexpr double kTitleInset = 8;
    static constexpr double kHeight = 22;

    // The size the button takes to show its selected title whole.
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
