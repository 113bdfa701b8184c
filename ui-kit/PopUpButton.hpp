#pragma once

#include "foundation/PopUpSelection.hpp"
#include "platform/appkit/PopUpButton.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "platform/ui/Binding.hpp"
#include "platform/ui/Context.hpp"
#include "platform/ui/PlatformView.hpp"

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvara {

// Values told apart by their names, which are also their menu titles.
template <class T>
concept Nameable = requires(T value) {
    { value.name } -> std::convertible_to<std::string>;
};

// A pop-up button whose natural size can be fixed: both a width and a height replace it,
// either alone leaves it as it is.
class SizedPopUpButton : public platform::appkit::PopUpButton {
public:
    using platform::appkit::PopUpButton::PopUpButton;
    std::optional<double> width;
    std::optional<double> height;
    platform::Size intrinsicContentSize() const override;
};

// Draws the AppKit button in the view tree: its selected title on a bezel.
class PopUpButtonPlatformView final : public platform::ui::PlatformView {
public:
    explicit PopUpButtonPlatformView(std::shared_ptr<SizedPopUpButton> button)
        : button(std::move(button)) {}
    void draw(platform::ui::DrawContext& context, const platform::Rect& frame,
              const platform::ui::EnvironmentValues& environment) const override;
    // The button's own: it is what the view takes in layout.
    platform::Size intrinsicContentSize() const override { return button->intrinsicContentSize(); }
    std::shared_ptr<SizedPopUpButton> button;
};

// The identifier of the hidden item shown when the selection matches no value.
inline constexpr const char* kDefaultMenuItemIdentifier = "DEFAULT_MENU_ITEM";

// A pop-up menu of named values that writes the user's choice to a binding. When the bound
// value's name matches no item, a hidden default item titled `noValueText` shows. Values
// with the same name: the first of them is shown and chosen. Main thread only.
template <Nameable T>
struct PopUpButton {
    platform::ui::Binding<T> selection;
    std::optional<double> width = std::nullopt;
    std::optional<double> height = std::nullopt;
    std::optional<std::string> noValueText = std::nullopt;
    platform::ui::Binding<std::vector<T>> content;

    // The bridge's values as the view was evaluated (its state read from the view's cells).
    struct Bridge;

    // Keeps the selection subscription and the default item; reaches the AppKit button for
    // the owner and tests.
    struct Coordinator {
        explicit Coordinator(Bridge bridge) : button(std::move(bridge)) {}
        Bridge button;
        std::optional<platform::reactive::AnyCancellable> observer;
        std::weak_ptr<SizedPopUpButton> nsView;

        const platform::appkit::PopUpItemPtr& defaultMenuItem() {
            if (!defaultItem_) {
                defaultItem_ = std::make_shared<platform::appkit::PopUpItem>(
                    platform::appkit::PopUpItem{.title = button.noValueText.value_or(""),
                                                .identifier = kDefaultMenuItemIdentifier,
                                                .hidden = true,
                                                .enabled = true});
            }
            return defaultItem_;
        }

    private:
        platform::appkit::PopUpItemPtr defaultItem_;
    };

    struct Bridge {
        platform::ui::Binding<T> selection;
        std::optional<double> width;
        std::optional<double> height;
        std::optional<std::string> noValueText;
        platform::ui::Binding<std::vector<T>> content;

        using Coordinator = PopUpButton::Coordinator;

        std::shared_ptr<Coordinator> makeCoordinator() const {
            return std::make_shared<Coordinator>(*this);
        }

        std::shared_ptr<platform::ui::PlatformView> makeView(Coordinator& coordinator) const {
            auto button = std::make_shared<SizedPopUpButton>();
            button->width = width;
            button->height = height;
            button->bezelStyle = 15;   // inline
            button->imagePosition = 7; // image leading
            button->usesSingleLineMode = true;
            button->autoenablesItems = false;
            auto menu = std::make_shared<platform::appkit::PopUpMenu>();
            menu->items = menuItems(coordinator);
            button->setMenu(menu);
            select(*button, coordinator);
            subscribe(button, coordinator);
            coordinator.nsView = button;
            return std::make_shared<PopUpButtonPlatformView>(button);
        }

        void updateView(platform::ui::PlatformView& view, Coordinator& coordinator) const {
            auto& button = static_cast<PopUpButtonPlatformView&>(view).button;
            if (!button->menu()) {
                return;
            }
            button->menu()->items = menuItems(coordinator);
            select(*button, coordinator);
            subscribe(button, coordinator);
            button->width = width;
            button->height = height;
        }

    private:
        std::vector<platform::appkit::PopUpItemPtr> menuItems(Coordinator& coordinator) const {
            std::vector<platform::appkit::PopUpItemPtr> items;
            for (const T& value : content.get()) {
                items.push_back(std::make_shared<platform::appkit::PopUpItem>(
                    platform::appkit::PopUpItem{.title = value.name, .identifier = value.name}));
            }
            items.push_back(coordinator.defaultMenuItem());
            return items;
        }

        void select(SizedPopUpButton& button, Coordinator& coordinator) const {
            const std::string name = selection.get().name;
            for (const auto& item : button.menu()->items) {
                if (item->title == name) {
                    button.selectItem(item);
                    return;
                }
            }
            button.selectItem(coordinator.defaultMenuItem());
        }

        void subscribe(const std::shared_ptr<SizedPopUpButton>& button,
                       Coordinator& coordinator) const {
            coordinator.observer.reset(); // storing a new subscription ends the previous one
            const auto chosen = selection;
            const auto values = content;
            coordinator.observer = selectionPublisher(button).sink(
                [chosen, values](const std::optional<std::string>& title) {
                    if (!title) {
                        return;
                    }
                    for (const T& value : values.get()) {
                        if (value.name == *title) {
                            chosen.set(value);
                            return;
                        }
                    }
                    chosen.set(chosen.get());
                });
        }
    };

    platform::ui::View body(platform::ui::Context& context) const {
        return platform::ui::Representable(Bridge{selection, context.state(width).get(),
                                                  context.state(height).get(),
                                                  context.state(noValueText).get(), content});
    }
};

} // namespace kelvara
