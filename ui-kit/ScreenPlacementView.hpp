#pragma once

#include "foundation/ScreenCorner.hpp"
#include "platform/ui/Binding.hpp"
#include "platform/ui/Context.hpp"
#include "platform/ui/View.hpp"

#include <optional>

namespace kelvara {

// A three-by-three grid of empty pills that picks one of the nine screen placements into the
// caller's binding; the pill of the bound placement shows as chosen, none when it is empty.
// Each pill's id is "placement-" and the placement's raw value.
struct ScreenPlacementView {
    platform::ui::Binding<std::optional<ScreenCorner>> screenPlacement;

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace kelvara
