#pragma once

#include "platform/ui/View.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::ui {

// The spacing stacks put between neighbours when none is given, and the padding
// `.padding()` adds when no amount is given, in points.
inline constexpr double kDefaultSpacing = 8;
inline constexpr double kDefaultPadding = 16;

struct HStackOptions {
    VerticalAlignment alignment = VerticalAlignment::center;
    std::optional<double> spacing = std::nullopt;
};
struct VStackOptions {
    HorizontalAlignment alignment = HorizontalAlignment::center;
    std::optional<double> spacing = std::nullopt;
};

// Children side by side. Space is shared out the way the platform does it: every child is
// sure of its minimum length; what is left above the minimums goes to higher layout
// priorities before lower ones and, within a priority, to the least flexible children first
// (flexibility: the length taken when offered all less the length taken when offered none),
// each offered an equal share of what is still left. Spacers come last and take only what
// the others leave above their minimums. Stacks put no spacing next to a spacer.
View HStack(std::vector<View> children);
View HStack(HStackOptions options, std::vector<View> children);
View VStack(std::vector<View> children);
View VStack(VStackOptions options, std::vector<View> children);
// Children on top of each other, each placed by the alignment; as large as the largest.
View ZStack(std::vector<View> children);
View ZStack(Alignment alignment, std::vector<View> children);

// Flexible space along the stack it is in; at least `minLength` (the default spacing when
// absent).
View Spacer(std::optional<double> minLength = std::nullopt);
// A thin separator line across the stack it is in.
View Divider();

// One child per item, identified by the item's id rather than its position.
View ForEachKeyed(std::vector<std::pair<std::string, View>> children);
template <class T, class IdFn, class ContentFn>
View ForEach(const std::vector<T>& items, IdFn id, ContentFn content) {
    std::vector<std::pair<std::string, View>> children;
    children.reserve(items.size());
    for (const auto& item : items) {
        children.emplace_back(std::string(id(item)), View(content(item)));
    }
    return ForEachKeyed(std::move(children));
}

} // namespace platform::ui
