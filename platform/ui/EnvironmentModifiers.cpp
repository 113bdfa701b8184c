/*
 * Builds the environment modifiers: each wraps the view in an EnvironmentModifier holding a change
 * function, and each setter below is such a function writing one field of the values its content
 * inherits. The lambdas capture by value, so each holds its own font, colour, name or style
 * pointer.
 */
#include "platform/ui/Modifier.hpp"

namespace platform::ui {

View View::environment(std::function<void(EnvironmentValues&)> change) const {
    return View(std::make_shared<const EnvironmentModifier>(*this, std::move(change)));
}

// An empty optional clears a colour set above, so text falls back to the primary label colour
// through foreground().
View View::foregroundColor(const std::optional<Color>& color) const {
    return environment([color](EnvironmentValues& e) { e.foregroundColor = color; });
}
View View::font(const Font& font) const {
    return environment([font](EnvironmentValues& e) { e.font = font; });
}
// Likewise an empty limit removes any limit set above.
View View::lineLimit(std::optional<int> lines) const {
    return environment([lines](EnvironmentValues& e) { e.lineLimit = lines; });
}
View View::minimumScaleFactor(double factor) const {
    return environment([factor](EnvironmentValues& e) { e.minimumScaleFactor = factor; });
}
View View::truncationMode(TruncationMode mode) const {
    return environment([mode](EnvironmentValues& e) { e.truncationMode = mode; });
}
View View::allowsTightening(bool flag) const {
    return environment([flag](EnvironmentValues& e) { e.allowsTightening = flag; });
}
View View::multilineTextAlignment(TextAlignment alignment) const {
    return environment([alignment](EnvironmentValues& e) { e.multilineTextAlignment = alignment; });
}
View View::imageScale(ImageScale scale) const {
    return environment([scale](EnvironmentValues& e) { e.imageScale = scale; });
}
// A view disabled anywhere above stays disabled.
View View::disabled(bool disabled) const {
    // The and keeps a false from above: disabled(false) inside a disabled view leaves it disabled
    // rather than enabling it.
    return environment(
        [disabled](EnvironmentValues& e) { e.isEnabled = e.isEnabled && !disabled; });
}
// Like disabled, for scrolling alone: a scroll view disabled anywhere above stays so.
View View::scrollDisabled(bool disabled) const {
    return environment(
        [disabled](EnvironmentValues& e) { e.isScrollEnabled = e.isScrollEnabled && !disabled; });
}
View View::colorScheme(ColorScheme scheme) const {
    // Writes the scheme's appearance name, so it replaces any appearance set above, and an
    // appearance(name) further inside overrides it.
    return environment([scheme](EnvironmentValues& e) { e.setColorScheme(scheme); });
}
// Within this framework a preferred scheme applies to the view's own subtree (the content of
// the window or popover it is the root of).
View View::preferredColorScheme(ColorScheme scheme) const {
    return colorScheme(scheme);
}
View View::appearance(const std::string& name) const {
    return environment([name](EnvironmentValues& e) { e.appearance = name; });
}
// A null pointer clears the style; operator== then counts it equal only to another null.
View View::buttonStyle(std::shared_ptr<const ButtonStyle> style) const {
    return environment([style](EnvironmentValues& e) { e.buttonStyle = style; });
}
View View::toggleStyle(std::shared_ptr<const ToggleStyle> style) const {
    return environment([style](EnvironmentValues& e) { e.toggleStyle = style; });
}
View View::textFieldStyle(std::shared_ptr<const TextFieldStyle> style) const {
    return environment([style](EnvironmentValues& e) { e.textFieldStyle = style; });
}

} // namespace platform::ui
