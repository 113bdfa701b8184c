#pragma once

#include "platform/ui/Binding.hpp"
#include "platform/ui/Context.hpp"
#include "platform/ui/View.hpp"

#include <string>

namespace kelvara {

using platform::ui::Binding;
using platform::ui::View;

// A titled text field: the label in semibold above a field in the kit's padded style that
// edits `data` as it is typed.
struct TextInputView {
    std::string label;
    std::string placeholder;
    Binding<std::string> data;
    double size = 13;

    View body(platform::ui::Context& context) const;
};

// The column both inputs share: the label (shown as given, in the system font of `size`,
// semibold) over the field, 4 points apart, aligned at the leading edge; the field in the
// padded style at 13 points.
View labelledInput(const std::string& label, double size, const View& field);

} // namespace kelvara
