/*
 * Builds the nine-cell placement picker from three rows of three pill buttons. Every pill shares
 * the caller's binding, writes its own corner into it when clicked, and gets a PickerButton style
 * built from that binding and corner. Each row sets its own vertical alignment, and the rows stack
 * leading-aligned, 10 points apart.
 */
#include "ui-kit/ScreenPlacementView.hpp"

#include "platform/ui/Controls.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "ui-kit/PickerButton.hpp"

#include <memory>
#include <string>
#include <vector>

namespace kelvara {

namespace ui = platform::ui;
using Placement = std::optional<ScreenCorner>;

namespace {

View pill(const ui::Binding<Placement>& binding, ScreenCorner corner) {
    // The label is blank text, so the button's style draws the whole pill. The click sets the
    // binding to this corner and never clears it.
    return ui::Button(ui::Text("   "), [binding, corner] { binding.set(corner); })
        .buttonStyle(std::make_shared<PickerButton<Placement>>(binding, corner))
        .id("placement-" + std::to_string(rawValue(corner)));
}

// Lays the given corners out left to right in the given order, with 10 points between pills.
View row(const ui::Binding<Placement>& binding, ui::VerticalAlignment alignment,
         std::vector<ScreenCorner> corners) {
    std::vector<View> pills;
    for (const ScreenCorner corner : corners) {
        pills.push_back(pill(binding, corner));
    }
    return ui::HStack({.alignment = alignment, .spacing = 10}, std::move(pills));
}

} // namespace

View ScreenPlacementView::body(ui::Context&) const {
    using enum ScreenCorner;
    return ui::VStack(
        {.alignment = ui::HorizontalAlignment::leading, .spacing = 10},
        {row(screenPlacement, ui::VerticalAlignment::top, {topLeft, top, topRight}),
         row(screenPlacement, ui::VerticalAlignment::center, {left, center, right}),
         row(screenPlacement, ui::VerticalAlignment::bottom, {bottomLeft, bottom, bottomRight})});
}

} // namespace kelvara
