#pragma once

#include "engine/DisplayManager.hpp"
#include "engine/SplineMapping.hpp"
#include "platform/ui/Binding.hpp"
#include "platform/ui/Context.hpp"
#include "platform/ui/View.hpp"

#include <memory>
#include <string>
#include <utility>

namespace noctavo {

// The master slider under "All displays", with "Reset brightness curves" shown while the
// pointer is over the row and curves are stored. Ids: "slider-all", "reset".
struct AllDisplaysRowView {
    std::shared_ptr<DisplayManager> dm;
    platform::ui::Binding<SplineMappings> brightnessSplineMapping;

    platform::ui::View body(platform::ui::Context& context) const;
    // Empties the stored curves, then sets every display that follows the master to it.
    void resetBrightnessCurves() const;
};

// One display: its name, its slider, "Exclude from "All displays"" while the pointer is over
// the row (only with two or more displays), and why it cannot be dimmed when it cannot.
// Ids: "slider-<id>", "exclude-<id>".
struct DisplayRowView {
    DisplayPtr display;
    std::shared_ptr<DisplayManager> dm;

    platform::ui::View body(platform::ui::Context& context) const;
    void toggleExcluded() const;
    // Whether the rows offer "Exclude from "All displays"": only with two or more displays.
    static bool showsExclude(const DisplayManager& dm);
    // The two lines of the reason block.
    static std::pair<std::string, std::string> disabledReasonText(const std::string& reason);
};

} // namespace noctavo
