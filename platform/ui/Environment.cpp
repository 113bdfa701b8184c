/*
 * Compares two environments: they must paint alike and agree on enablement, scrolling, the three
 * control styles and the objects map.
 */
#include "platform/ui/Environment.hpp"

#include "platform/ui/Controls.hpp"
#include "platform/ui/TextField.hpp"

namespace platform::ui {

namespace {

template <class Style>
bool sameStyle(const std::shared_ptr<const Style>& a, const std::shared_ptr<const Style>& b) {
    // Two empty styles, or one shared pointer, match; one empty and one set never do.
    return a == b || (a && b && a->sameAs(*b));
}

} // namespace

bool EnvironmentValues::operator==(const EnvironmentValues& other) const {
    return drawsAlike(other) && isEnabled == other.isEnabled &&
           isScrollEnabled == other.isScrollEnabled && sameStyle(buttonStyle, other.buttonStyle) &&
           sameStyle(toggleStyle, other.toggleStyle) &&
           sameStyle(textFieldStyle, other.textFieldStyle) && objects == other.objects;
}

} // namespace platform::ui
