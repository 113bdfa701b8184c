/*
 * Provides two toggle styles that draw a system symbol before the label. A click on either one
 * flips the bound value through a plain button that takes its enabled state from the style's
 * context. Each style maps its variant to a symbol-name part, and symbolName builds the full name
 * from that part and the current value.
 */
#include "ui-kit/ToggleStyles.hpp"

#include "platform/ui/Image.hpp"
#include "platform/ui/Shape.hpp"
#include "platform/ui/Stacks.hpp"

namespace kelvara {

namespace ui = platform::ui;

namespace {

// A button that flips the value, drawn plain, disabled with the style's environment.
View flipButton(const ui::ToggleConfiguration& configuration, const ui::Context& context,
                View label) {
    const ui::Binding<bool> isOn = configuration.isOn;
    // Reads the value at click time and writes back its opposite.
    return ui::Button(std::move(label), [isOn] { isOn.set(!isOn.get()); })
        .buttonStyle(ui::plainButtonStyle())
        .disabled(!context.isEnabled());
}

} // namespace

std::string CheckboxToggleStyle::rawValue(Style style) {
    return style == Style::square ? "square" : "circle";
}

std::string CheckboxToggleStyle::symbolName(bool isOn) const {
    // With circle, off gives "circle" and on gives "checkmark.circle.fill".
    return isOn ? "checkmark." + rawValue(style) + ".fill" : rawValue(style);
}

View CheckboxToggleStyle::makeBody(const ui::ToggleConfiguration& configuration,
                                   ui::Context& context) const {
    const View symbol = ui::Image::system(symbolName(configuration.isOn.get()))
                            .imageScale(scale)
                            .foregroundColor(color);
    return flipButton(configuration, context, ui::HStack({symbol, configuration.label}));
}

std::string DetailToggleStyle::rawValue(Style style) {
    switch (style) {
    case Style::square:
        return ".square";
    case Style::circle:
        return ".circle";
    case Style::empty:
        break;
    }
    // The empty variant adds nothing, so the name ends up "arrowtriangle.up.fill" or
    // "arrowtriangle.down.fill".
    return "";
}

std::string DetailToggleStyle::symbolName(bool isOn) const {
    // With circle, on gives "arrowtriangle.up.circle.fill" and off gives
    // "arrowtriangle.down.circle.fill".
    return std::string(isOn ? "arrowtriangle.up" : "arrowtriangle.down") + rawValue(style) +
           ".fill";
}

View DetailToggleStyle::makeBody(const ui::ToggleConfiguration& configuration,
                                 ui::Context& context) const {
    const View symbol =
        ui::Image::system(symbolName(configuration.isOn.get())).imageScale(ui::ImageScale::medium);
    return flipButton(
        configuration, context,
        ui::HStack({.spacing = 3}, {symbol, configuration.label}).contentShape(ui::Rectangle()));
}

} // namespace kelvara
