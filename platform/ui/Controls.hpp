#pragma once

#include "platform/ui/Binding.hpp"
#include "platform/ui/Context.hpp"
#include "platform/ui/View.hpp"

#include <functional>
#include <memory>
#include <string>

namespace platform::ui {

struct ButtonConfiguration {
    View label;
    bool isPressed = false;
};

// Turns a button's label and pressed state into the button people see. A style's body has
// a Context of its own (kept while the button stays in place), so a style may keep state.
class ButtonStyle {
public:
    virtual ~ButtonStyle() = default;
    virtual View makeBody(const ButtonConfiguration& configuration, Context& context) const = 0;
    // Whether `other` makes the same bodies as this style (see EnvironmentValues::operator==);
    // only itself unless the style knows better.
    virtual bool sameAs(const ButtonStyle& other) const { return &other == this; }
};

// The label alone, a little faded while pressed.
class PlainButtonStyle final : public ButtonStyle {
public:
    View makeBody(const ButtonConfiguration& configuration, Context& context) const override;
};

// The platform's push button: the label on a rounded bezel.
class BorderedButtonStyle final : public ButtonStyle {
public:
    View makeBody(const ButtonConfiguration& configuration, Context& context) const override;
};

std::shared_ptr<const ButtonStyle> plainButtonStyle();

// A press on the label shows the pressed look; releasing the pointer over the button runs
// the action. A disabled button does neither.
View Button(View label, std::function<void()> action);
View Button(const std::string& title, std::function<void()> action);

struct ToggleConfiguration {
    View label;
    Binding<bool> isOn;
};

class ToggleStyle {
public:
    virtual ~ToggleStyle() = default;
    virtual View makeBody(const ToggleConfiguration& configuration, Context& context) const = 0;
    // As ButtonStyle::sameAs.
    virtual bool sameAs(const ToggleStyle& other) const { return &other == this; }
};

// The platform's check box: a small box before the label; a click flips the value.
class CheckboxToggleStyleDefault final : public ToggleStyle {
public:
    View makeBody(const ToggleConfiguration& configuration, Context& context) const override;
};

View Toggle(Binding<bool> isOn, View label);
View Toggle(const std::string& title, Binding<bool> isOn);

} // namespace platform::ui
