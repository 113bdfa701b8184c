/*
 * Tests a generic pop-up control that shows a list of values and writes the user's choice back
 * through a binding, together with the platform pop-up button and the sized subclass it drives.
 * The `Popup` fixture keeps selection, list and default title behind shared pointers that its
 * `Root` view reads on each evaluation. A test can therefore change them and call `refresh` to
 * have the parent evaluate again. `button()` reaches the platform button the bridge created, so
 * tests can inspect its menu or call `choose` as a user would. `naturalSize` builds a bare
 * platform button, which gives the size expected when no explicit size applies.
 */
#include "ui-kit/PopUpButton.hpp"

#include "foundation/PopUpSelection.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "tests/ui-kit/HostFixture.hpp"

#include <memory>
#include <vector>

namespace kelvara::testing {
namespace {

namespace ui = platform::ui;
using platform::appkit::PopUpItem;
using platform::appkit::PopUpMenu;
using platform::ui::Binding;
using platform::ui::View;

// List element for the control; the defaulted equality lets tests compare the written-back
// selection, and two values may share a name with different ids.
struct Fruit {
    std::string name;
    int id = 0;
    bool operator==(const Fruit&) const = default;
};

// The publisher is bound to the button and to the menu it had when subscribed; a later menu is
// ignored and cancelling stops all delivery.
TEST(SelectionPublisher, DeliversTheSelectedTitleWhenTheButtonsMenuSendsItsAction) {
    auto button = std::make_shared<platform::appkit::PopUpButton>();
    auto menu = std::make_shared<PopUpMenu>();
    menu->items = {std::make_shared<PopUpItem>(PopUpItem{"One", "1"}),
                   std::make_shared<PopUpItem>(PopUpItem{"Two", "2"}),
                   std::make_shared<PopUpItem>(PopUpItem{"Off", "3", false, false})};
    button->setMenu(menu);
    std::vector<std::optional<std::string>> seen;
    auto subscription = selectionPublisher(button).sink(
        [&](const std::optional<std::string>& title) { seen.push_back(title); });
    // Choosing an enabled item sends the menu's action, so "Two" is delivered at once, before any
    // explicit post.
    EXPECT_TRUE(button->choose(1));
    EXPECT_FALSE(button->choose(2)) << "a disabled item cannot be chosen";
    // With no item selected, posting the action by hand shows the publisher reads the button's
    // current title at delivery time, giving nullopt.
    button->selectItem(nullptr);
    platform::notify::NotificationCenter::defaultCenter().post(
        platform::appkit::kMenuDidSendActionNotification, menu.get());
    EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{"Two", std::nullopt}))
        << "none when nothing is selected";

    // A menu set later is not the one the publisher listens to.
    auto other = std::make_shared<PopUpMenu>(*menu);
    button->setMenu(other);
    button->choose(0);
    EXPECT_EQ(seen.size(), 2u);
    subscription.cancel();
    button->setMenu(menu);
    button->choose(0);
    EXPECT_EQ(seen.size(), 2u) << "cancelled: no more deliveries";
}

// The subscription keeps the button alive after the test drops its own pointer, and it still
// delivers.
TEST(SelectionPublisher, HoldsTheButton) {
    auto button = std::make_shared<platform::appkit::PopUpButton>();
    auto menu = std::make_shared<PopUpMenu>();
    menu->items = {std::make_shared<PopUpItem>(PopUpItem{"One", "1"})};
    button->setMenu(menu);
    std::weak_ptr<platform::appkit::PopUpButton> weak = button;
    std::optional<std::string> seen;
    auto subscription = selectionPublisher(button).sink(
        [&](const std::optional<std::string>& title) { seen = title; });
    button.reset();
    ASSERT_FALSE(weak.expired());
    platform::notify::NotificationCenter::defaultCenter().post(
        platform::appkit::kMenuDidSendActionNotification, menu.get());
    // "One" arrives though nothing was chosen: after setMenu the first item is the selection.
    EXPECT_EQ(seen, "One");
}

// The intrinsic size is replaced only when width and height are both set; either one alone leaves
// the natural size.
TEST(SizedPopUpButton, BothSizesReplaceTheNaturalSize) {
    SizedPopUpButton button;
    const auto natural = button.intrinsicContentSize();
    button.width = 120;
    EXPECT_EQ(button.intrinsicContentSize(), natural) << "a width alone";
    button.width.reset();
    button.height = 40;
    EXPECT_EQ(button.intrinsicContentSize(), natural) << "a height alone";
    button.width = 120;
    EXPECT_EQ(button.intrinsicContentSize(), (platform::Size{120, 40}));
}

// A pop-up button over a shared selection and list, in a host; the AppKit button is reached
// through the bridge's coordinator.
struct Popup {
    using Control = PopUpButton<Fruit>;
    using Bridge = ui::RepresentableImpl<Control::Bridge>;

    // Members are declared before `host`, so they are built first; this matters because
    // constructing `host` evaluates `Root`, which reads them through `owner`.
    Popup(Fruit start, std::vector<Fruit> fruits, std::optional<std::string> noValue = "None",
          std::optional<double> width = std::nullopt, std::optional<double> height = std::nullopt)
        : selection(std::make_shared<Fruit>(std::move(start))),
          content(std::make_shared<std::vector<Fruit>>(std::move(fruits))),
          noValueText(std::make_shared<std::optional<std::string>>(std::move(noValue))),
          width(width), height(height), host(View(Root{this}).id("root"), {200, 40}) {}

    // Root reads the owner on every evaluation: selection and content go in as bindings to the
    // shared values, while the sizes and the default title are copied as they stand.
    struct Root {
        Popup* owner;
        View body(ui::Context&) const {
            return View(Control{.selection = bindTo(owner->selection),
                                .width = owner->width,
                                .height = owner->height,
                                .noValueText = *owner->noValueText,
                                .content = bindTo(owner->content)})
                .id("popup");
        }
    };

    // Walks from the "popup" node down the chain of first children to the first node holding a
    // bridge coordinator; returns null when none is found or the button it refers to is gone.
    std::shared_ptr<SizedPopUpButton> button() {
        for (ui::Node* node = host.host.find("popup"); node;) {
            if (auto coordinator = Bridge::coordinatorOf(*node)) {
                return coordinator->nsView.lock();
            }
            node = node->childCount() ? &node->child(0) : nullptr;
        }
        return nullptr;
    }
    // The hidden default item is included, so the last title is the default title.
    std::vector<std::string> titles() {
        std::vector<std::string> out;
        for (const auto& item : button()->menu()->items) {
            out.push_back(item->title);
        }
        return out;
    }
    // The parent evaluates again: a new value of the control at the same place.
    void refresh() {
        host.host.setRootView(View(Root{this}).id("root").environmentObject(host.env));
        host.settle();
    }
    // Returns the item count when no title matches, so a miss is never a valid index.
    size_t indexOf(const std::string& title) {
        const auto& items = button()->menu()->items;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i]->title == title) {
                return i;
            }
        }
        return items.size();
    }

    std::shared_ptr<Fruit> selection;
    std::shared_ptr<std::vector<Fruit>> content;
    std::shared_ptr<std::optional<std::string>> noValueText;
    std::optional<double> width, height;
    Host host;
};

// What the platform's own pop-up button wants for a menu of that one title (none: no menu).
platform::Size naturalSize(std::optional<std::string> title) {
    // Without a menu the button is left menu-less, giving the size of an empty button.
    platform::appkit::PopUpButton button;
    if (title) {
        auto menu = std::make_shared<PopUpMenu>();
        menu->items = {std::make_shared<PopUpItem>(PopUpItem{*title, *title})};
        button.setMenu(menu);
    }
    return button.intrinsicContentSize();
}

// Only a width and height set together fix the size; otherwise the button keeps its natural size
// both when offered 400 x 300 and when measured for its ideal size.
TEST(PopUpButton, TakesItsOwnSizeWhateverItIsOffered) {
    const auto natural = naturalSize("Pear");
    struct Case {
        std::optional<double> width, height;
        platform::Size expected;
    };
    const Case cases[] = {{120, 30, {120, 30}},
                          {120, std::nullopt, natural},
                          {std::nullopt, 30, natural},
                          {std::nullopt, std::nullopt, natural}};
    for (const auto& c : cases) {
        // -1 marks an absent dimension in the trace.
        SCOPED_TRACE(::testing::Message()
                     << c.width.value_or(-1) << " x " << c.height.value_or(-1));
        const auto popup = [&] {
            return View(PopUpButton<Fruit>{
                            .selection = Binding<Fruit>::constant({"Pear", 2}),
                            .width = c.width,
                            .height = c.height,
                            .content = Binding<std::vector<Fruit>>::constant({{"Pear", 2}})})
                .id("popup");
        };
        Host offered(popup(), {400, 300});
        EXPECT_EQ(offered.frame("popup").size, c.expected);
        ui::ViewHost ideal(popup());
        EXPECT_EQ(ideal.fittingSize(), c.expected);
    }
}

// The bezel reaches 8 points beyond the title, in the 13-point system font, on either side.
TEST(PopUpButton, IsAsWideAsItsTitleAndTheBezelsEnds) {
    // The natural size is the title's text width plus 16 (8 per side) by 22 points, for any title,
    // the empty one included.
    for (const std::string title : {"WWWWWWWWWW", "iiiiiiiiii", "Automatic", ""}) {
        const auto text = ui::ViewHost(ui::Text(title).font(ui::Font::system(13))).fittingSize();
        EXPECT_EQ(naturalSize(title), (platform::Size{text.width + 16, 22})) << title;
    }
}

// At its own size the button shows its title whole: as a much wider button shows it.
TEST(PopUpButton, ShowsItsWholeTitleAtItsOwnSize) {
    const Fruit fruit{"WWWWWWWWWW", 1};
    const auto natural = naturalSize(fruit.name);
    // Each call draws the same single-value control with the given size, or with its own size when
    // both are absent.
    const auto drawn = [&](std::optional<double> width, std::optional<double> height) {
        ui::ViewHost host(
            PopUpButton<Fruit>{.selection = Binding<Fruit>::constant(fruit),
                               .width = width,
                               .height = height,
                               .content = Binding<std::vector<Fruit>>::constant({fruit})});
        return host.renderImage();
    };
    const auto own = drawn(std::nullopt, std::nullopt);
    const auto wide = drawn(natural.width + 100, natural.height);
    // Up to where the narrower bezel's end rounds off.
    const int titleEnd = static_cast<int>(natural.width) - 8;
    int differing = 0;
    for (int y = 0; y < own.pixelHeight(); ++y) {
        for (int x = 0; x < titleEnd; ++x) {
            differing += own.pixel(x, y) != wide.pixel(x, y);
        }
    }
    EXPECT_EQ(differing, 0);
}

// After the button's own width is cleared, an update restores 120 x 30 only while it has a menu;
// without one it falls back to an empty button's natural size.
TEST(PopUpButton, ItsSizesReachTheButtonOnUpdateOnlyWhileItHasAMenu) {
    for (const bool withMenu : {true, false}) {
        SCOPED_TRACE(withMenu ? "with a menu" : "without a menu");
        Popup p({"Apple", 1}, {{"Apple", 1}}, "None", 120, 30);
        EXPECT_EQ(p.host.frame("popup").size, (platform::Size{120, 30}));
        if (!withMenu) {
            p.button()->setMenu(nullptr);
        }
        p.button()->width.reset(); // until an update hands it the view's width again
        p.refresh();
        const platform::Size expected =
            withMenu ? platform::Size{120, 30} : naturalSize(std::nullopt);
        EXPECT_EQ(p.host.frame("popup").size, expected);
    }
}

TEST(PopUpButton, ShowsTheSelectedValueAndWritesTheChoice) {
    Popup p({"Pear", 2}, {{"Apple", 1}, {"Pear", 2}, {"Plum", 3}});
    ASSERT_NE(p.button(), nullptr);
    // The three values come first, then the default item titled with the no-value text.
    EXPECT_EQ(p.titles(), (std::vector<std::string>{"Apple", "Pear", "Plum", "None"}));
    EXPECT_EQ(p.button()->titleOfSelectedItem(), "Pear");
    const auto last = p.button()->menu()->items.back();
    EXPECT_TRUE(last->hidden);
    EXPECT_EQ(last->identifier, kDefaultMenuItemIdentifier);
    EXPECT_EQ(p.button()->bezelStyle, 15);
    // Choosing index 2 writes the third value of the list into the shared selection.
    p.button()->choose(2);
    EXPECT_EQ(*p.selection, (Fruit{"Plum", 3}));
}

// A selection absent from the list selects the hidden default item, titled with the no-value text
// or with the empty title when there is none.
TEST(PopUpButton, ASelectionMatchingNoItemShowsTheDefaultItem) {
    for (const auto& noValue :
         {std::optional<std::string>("Pick one"), std::optional<std::string>()}) {
        Popup p({"Kiwi", 9}, {{"Apple", 1}}, noValue);
        EXPECT_EQ(p.button()->titleOfSelectedItem(), noValue.value_or(""));
        // The hidden item is not offered to the user; a choice posted for it writes the
        // unchanged selection back.
        p.button()->selectItem(p.button()->menu()->items.back());
        platform::notify::NotificationCenter::defaultCenter().post(
            platform::appkit::kMenuDidSendActionNotification, p.button()->menu().get());
        EXPECT_EQ(*p.selection, (Fruit{"Kiwi", 9}));
    }
}

// Items are matched by name: id 2 shows the first "Twin", and choosing the second item still
// writes the first value with that name.
TEST(PopUpButton, TheFirstOfTwoValuesWithOneNameIsShownAndChosen) {
    Popup p({"Twin", 2}, {{"Twin", 1}, {"Twin", 2}});
    EXPECT_EQ(p.button()->selectedItem(), p.button()->menu()->items.front());
    p.button()->choose(1);
    EXPECT_EQ(*p.selection, (Fruit{"Twin", 1}));
}

// A refresh rebuilds the items from the current list, but the default item keeps the title "None"
// it was first built with.
TEST(PopUpButton, UpdatesRebuildTheItemsButKeepTheDefaultTitle) {
    Popup p({"Apple", 1}, {{"Apple", 1}});
    *p.noValueText = "Changed";
    p.content->push_back({"Fig", 4});
    *p.selection = {"Fig", 4};
    p.refresh();
    EXPECT_EQ(p.titles(), (std::vector<std::string>{"Apple", "Fig", "None"}));
    EXPECT_EQ(p.button()->titleOfSelectedItem(), "Fig");
    p.button()->choose(0);
    EXPECT_EQ(*p.selection, (Fruit{"Apple", 1})) << "the new subscription delivers once";
}

// The choice is looked up by title in the current list; "Fig" is no longer there, so the previous
// selection is written back.
TEST(PopUpButton, AChoiceOfAValueRemovedSinceWritesTheSelectionBack) {
    Popup p({"Apple", 1}, {{"Apple", 1}, {"Fig", 4}});
    const size_t fig = p.indexOf("Fig");
    p.content->pop_back(); // removed from the list; the menu is not rebuilt yet
    p.button()->choose(fig);
    EXPECT_EQ(*p.selection, (Fruit{"Apple", 1}));
}

} // namespace
} // namespace kelvara::testing
